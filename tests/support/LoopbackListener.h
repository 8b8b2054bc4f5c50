// A listener on loopback for anything a page under test would send.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>
#include <vector>

namespace testsupport {

// Listens on loopback for anything a page would send: TCP connections (web
// sockets, requests, TURN over TCP) and UDP datagrams (STUN).
class LoopbackListener {
public:
    // Failure does not throw: a socket that could not be set up stays at -1, so ok() must be
    // checked before the ports are used.
    LoopbackListener()
    {
        m_tcp = Bind(SOCK_STREAM, m_tcpPort);
        if (m_tcp >= 0 && ::listen(m_tcp, 16) != 0) {
            ::close(m_tcp);
            m_tcp = -1;
        }
        m_udp = Bind(SOCK_DGRAM, m_udpPort);
    }
    ~LoopbackListener()
    {
        for (int fd : m_accepted)
            ::close(fd);
        if (m_tcp >= 0)
            ::close(m_tcp);
        if (m_udp >= 0)
            ::close(m_udp);
    }
    bool ok() const { return m_tcp >= 0 && m_udp >= 0; }
    int tcpPort() const { return m_tcpPort; }
    int udpPort() const { return m_udpPort; }

    // What reached it so far (connections are taken in and read).
    const std::string& Heard()
    {
        // With a zero timeout, poll never waits: a call takes in only what has already arrived, so
        // a test must leave time for traffic first.
        pollfd fds[2] = {{m_tcp, POLLIN, 0}, {m_udp, POLLIN, 0}};
        while (::poll(fds, 2, 0) > 0) {
            if (fds[0].revents & POLLIN) {
                // The accepted socket needs its own non-blocking flag, as Linux does not pass on
                // the listener's; without it the read loop below would hang on a quiet open
                // connection.
                const int fd = ::accept4(m_tcp, nullptr, nullptr, SOCK_NONBLOCK);
                if (fd >= 0) {
                    m_accepted.push_back(fd);
                    m_heard += "[tcp connection]";
                }
            }
            if (fds[1].revents & POLLIN) {
                char buf[2048];
                // Each pass takes one datagram and keeps only its size, at most 2048, since recv
                // cuts off the rest.
                const ssize_t n = ::recv(m_udp, buf, sizeof buf, 0);
                m_heard += "[udp datagram of " + std::to_string(n) + " bytes]";
            }
            fds[0].revents = fds[1].revents = 0;
        }
        // Connections stay open until destruction and are read again on every call, so late bytes
        // are appended to the text already gathered.
        for (int fd : m_accepted) {
            char buf[2048];
            ssize_t n;
            while ((n = ::recv(fd, buf, sizeof buf, 0)) > 0)
                m_heard.append(buf, static_cast<size_t>(n));
        }
        return m_heard;
    }

private:
    static int Bind(int type, int& port)
    {
        const int fd = ::socket(AF_INET, type | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        if (fd < 0)
            return -1;
        // The zeroed port lets the system pick a free one, which getsockname then reads back for
        // the caller.
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof addr;
        if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0
            || ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
            ::close(fd);
            return -1;
        }
        port = ntohs(addr.sin_port);
        return fd;
    }

    int m_tcp = -1;
    int m_udp = -1;
    int m_tcpPort = 0;
    int m_udpPort = 0;
    std::vector<int> m_accepted;
    std::string m_heard;
};

} // namespace testsupport
