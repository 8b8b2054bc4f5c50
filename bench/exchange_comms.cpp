// The communications against peers doing the same work in the same run, on
// loopback: a message with a 1 MB attachment to aiosmtpd by our mail client
// and by Python's smtplib; a 10 MB FTP upload (to pyftpdlib) and HTTP
// download (from Python's http.server) by our transfers and by the curl
// command line. Peers come from tests/exchange/ui/peers.
#include "exchange/SMTPSocket.h"
#include "platform/net/FtpConnection.h"
#include "platform/net/HttpConnection.h"
#include "tests/exchange/ui/PeerProcess.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

// One peer script on a free loopback port (the tests' launcher: it waits
// for the peer's port line), stopped by its process id.
using Peer = commstest::PeerProcess;

// A scratch tree for one benchmark, deleted with everything in it when the object goes. The
// benchmarks declare it before their Peer, so the peer is destroyed first and its folder is still
// there while it runs.
struct Dirs {
    std::string root;
    Dirs()
    {
        // mkdtemp writes the chosen name over the X's, so the template has to be a writable array
        // and not a string literal.
        char tmpl[] = "/tmp/breval-bench-XXXXXX";
        root = ::mkdtemp(tmpl);
        std::filesystem::create_directories(root + "/mail");
        std::filesystem::create_directories(root + "/ftp/up");
        std::filesystem::create_directories(root + "/web");
        std::filesystem::create_directories(root + "/local");
    }
    ~Dirs() { std::filesystem::remove_all(root); }
};

// Fills the file by repeating one 64 KB block of scattered bytes, the same on every run: byte 1,
// for example, comes out as 187.
void WriteFile(const std::string& path, size_t size)
{
    std::ofstream out(path, std::ios::binary);
    std::string block(65536, '\0');
    for (size_t i = 0; i < block.size(); ++i)
        block[i] = static_cast<char>((i * 2654435761u) >> 13);
    // The last write is cut to what is left. 1 MB is 16 whole blocks and 10 MB is 160, while a
    // size of 100000 would be 65536 bytes and then 34464.
    for (size_t done = 0; done < size; done += block.size())
        out.write(block.data(), static_cast<std::streamsize>(std::min(block.size(), size - done)));
}

double Seconds(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void BM_Smtp1MbOurs(benchmark::State& state)
{
    Dirs dirs;
    Peer peer("smtp_peer.py", {dirs.root + "/mail"});
    const std::string file = dirs.root + "/local/report.bin";
    WriteFile(file, 1 << 20);
    SmtpSettings s;
    s.nPort = static_cast<UINT>(peer.port());
    for (auto _ : state) {
        CSMTPSocket smtp;
        smtp.Configure(s);
        // The && chain stops at the first reply that is not the expected one, so no later command
        // goes out after a refusal. 354 is the server's go-ahead for the message text, and the
        // steps after it are only valid in this order.
        bool ok = smtp.Connect("127.0.0.1") == 220 && smtp.SendHello() == 250 &&
                  smtp.SendMailFrom("a@example.org") == 250 && smtp.SendRcptTo("b@example.org") == 250 &&
                  smtp.SendData() == 354 && smtp.SendHeader("Report", "", "a@example.org", "b@example.org") == 250 &&
                  smtp.SendTextPart("report") == 250 && smtp.SendAttachment(file.c_str(), 0) == 250;
        // The loop needs no body: the value SendNextChunk returns is taken as the running total
        // and compared with the encoded length. A failed dialogue skips it.
        while (ok && smtp.SendNextChunk(1000) < smtp.GetEncodedLength()) {
        }
        ok = ok && smtp.SendPartEnd() == 250 && smtp.SendMessageEnd() == 250;
        // Sent whether or not the message went through, so a failed iteration also ends with QUIT.
        smtp.SendQuit();
        if (!ok)
            state.SkipWithError("send failed");
    }
    // Counts the attachment's size before encoding, as the smtplib benchmark does, so the two
    // rates have the same base.
    state.SetBytesProcessed(state.iterations() * (1 << 20));
}
BENCHMARK(BM_Smtp1MbOurs)->Unit(benchmark::kMillisecond);

void BM_Smtp1MbPythonSmtplib(benchmark::State& state)
{
    Dirs dirs;
    Peer peer("smtp_peer.py", {dirs.root + "/mail"});
    const std::string file = dirs.root + "/local/report.bin";
    WriteFile(file, 1 << 20);
    // The interpreter's start is not counted: the script times its send.
    const std::string cmd =
        "/usr/bin/python3 -c 'import smtplib,sys,time\n"
        "from email.message import EmailMessage\n"
        "m=EmailMessage(); m[\"Subject\"]=\"Report\"; m[\"From\"]=\"a@example.org\"; m[\"To\"]=\"b@example.org\"\n"
        "m.set_content(\"report\")\n"
        "m.add_attachment(open(sys.argv[1],\"rb\").read(), maintype=\"application\", subtype=\"octet-stream\", "
        "filename=\"report.bin\")\n"
        "t=time.perf_counter()\n"
        "s=smtplib.SMTP(\"127.0.0.1\", int(sys.argv[2])); s.send_message(m); s.quit()\n"
        "print(time.perf_counter()-t)' " +
        file + " " + std::to_string(peer.port());
    for (auto _ : state) {
        // The shell takes the script as one single-quoted argument, which is why the Python inside
        // uses double quotes only. The file and the port follow as argv[1] and argv[2]. The script
        // builds its message before starting its clock, so its figure covers connecting, sending
        // and quitting.
        FILE* p = ::popen(cmd.c_str(), "r");
        double seconds = 0;
        if (p == nullptr || std::fscanf(p, "%lf", &seconds) != 1)
            state.SkipWithError("smtplib failed");
        // Closing the pipe also waits for the interpreter to exit, so no child is left over from
        // one iteration to the next.
        if (p)
            ::pclose(p);
        state.SetIterationTime(seconds);
    }
    state.SetBytesProcessed(state.iterations() * (1 << 20));
}
BENCHMARK(BM_Smtp1MbPythonSmtplib)->UseManualTime()->Unit(benchmark::kMillisecond);

constexpr size_t kTenMb = 10u << 20;

void BM_FtpUpload10MbOurs(benchmark::State& state)
{
    Dirs dirs;
    Peer peer("ftp_peer.py", {dirs.root + "/ftp", "tutor", "pw"});
    const std::string file = dirs.root + "/local/big.bin";
    WriteFile(file, kTenMb);
    CInternetSession session("bench");
    for (auto _ : state) {
        // The clock starts before the connection is made, so connecting and logging in count, as
        // they do in curl's run.
        const auto start = std::chrono::steady_clock::now();
        try {
            std::unique_ptr<CFtpConnection> c(
                session.GetFtpConnection("127.0.0.1", "tutor", "pw", static_cast<INTERNET_PORT>(peer.port())));
            std::ifstream in(file, std::ios::binary);
            // The callback hands over the next piece of the file. gcount gives what the last read
            // really got, so the count falls short at the end of the file and is 0 after it.
            c->PutFile("/up/big.tmp", [&](char* p, int n) {
                in.read(p, n);
                return static_cast<int>(in.gcount());
            }, static_cast<int>(state.range(0)));
            // The rename is part of the measured time; the curl upload writes to the final name
            // directly. From the second iteration on, big.bin is already there from the one
            // before.
            c->Rename("/up/big.tmp", "/up/big.bin");
        } catch (CInternetException* e) {
            // The exception is thrown as a pointer, so the handler has to release it.
            e->Delete();
            state.SkipWithError("upload failed");
        }
        // The connection and the input stream lived inside the try block, so closing them is
        // already in this time.
        state.SetIterationTime(Seconds(start));
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(kTenMb));
}
BENCHMARK(BM_FtpUpload10MbOurs)->Arg(16384)->UseManualTime()->Unit(benchmark::kMillisecond);

// Times the whole command, from starting the shell and curl to their exit, unlike the smtplib
// benchmark, which leaves the start of its process out. Both callers move kTenMb, which the byte
// count relies on.
void RunCurl(benchmark::State& state, const std::string& cmd)
{
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        if (std::system(cmd.c_str()) != 0)
            state.SkipWithError("curl failed");
        state.SetIterationTime(Seconds(start));
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(kTenMb));
}

void BM_FtpUpload10MbCurl(benchmark::State& state)
{
    Dirs dirs;
    Peer peer("ftp_peer.py", {dirs.root + "/ftp", "tutor", "pw"});
    const std::string file = dirs.root + "/local/big.bin";
    WriteFile(file, kTenMb);
    RunCurl(state, "curl -s -S -u tutor:pw -T " + file + " ftp://127.0.0.1:" + std::to_string(peer.port()) +
                       "/up/big.bin");
}
BENCHMARK(BM_FtpUpload10MbCurl)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_HttpDownload10MbOurs(benchmark::State& state)
{
    Dirs dirs;
    WriteFile(dirs.root + "/web/big.bin", kTenMb);
    Peer peer("http_peer.py", {dirs.root + "/web"});
    CInternetSession session("bench");
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        try {
            std::unique_ptr<CHttpConnection> c(
                session.GetHttpConnection("127.0.0.1", static_cast<INTERNET_PORT>(peer.port()), "", ""));
            // Opened anew in each iteration, which empties the file. It is closed at the end of
            // the try block, so the final flush is counted too.
            std::ofstream out(dirs.root + "/local/got.bin", std::ios::binary);
            DWORD status = 0;
            c->Get(
                "/big.bin", [](DWORD code, LONGLONG, const CString&) { return code == 200; },
                [&](const char* p, int n) {
                    out.write(p, n);
                    return TRUE;
                },
                status);
        } catch (CInternetException* e) {
            e->Delete();
            state.SkipWithError("download failed");
        }
        state.SetIterationTime(Seconds(start));
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(kTenMb));
}
BENCHMARK(BM_HttpDownload10MbOurs)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_HttpDownload10MbCurl(benchmark::State& state)
{
    Dirs dirs;
    WriteFile(dirs.root + "/web/big.bin", kTenMb);
    Peer peer("http_peer.py", {dirs.root + "/web"});
    // Saves to a file in the scratch tree just as our download does, so both sides pay for writing
    // to disk.
    RunCurl(state, "curl -s -S -o " + dirs.root + "/local/got.bin http://127.0.0.1:" + std::to_string(peer.port()) +
                       "/big.bin");
}
BENCHMARK(BM_HttpDownload10MbCurl)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace
