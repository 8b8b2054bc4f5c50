// Live objects behind opaque handles: a handle is the object's address, and
// one that is not (or no longer) registered finds nothing, so a stale or
// foreign handle never reaches freed memory. Only platform/ includes this.
#pragma once

#include <memory>
#include <mutex>
#include <unordered_set>

namespace platform {

template <class T>
class HandleRegistry {
public:
    // Takes the object over and returns its handle.
    template <class H>
    H Add(std::unique_ptr<T> object)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_live.insert(object.get());
        return reinterpret_cast<H>(object.release());
    }

    template <class H>
    T* Find(H handle) const
    {
        auto* object = reinterpret_cast<T*>(handle);
        std::lock_guard<std::mutex> lock(m_mutex);
        return object && m_live.count(object) ? object : nullptr;
    }

    // Deletes the object; false for a handle that is not live.
    template <class H>
    bool Delete(H handle)
    {
        auto* object = reinterpret_cast<T*>(handle);
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            if (!object || !m_live.erase(object)) return false;
        }
        delete object;
        return true;
    }

private:
    mutable std::mutex m_mutex;
    std::unordered_set<T*> m_live;
};

} // namespace platform
