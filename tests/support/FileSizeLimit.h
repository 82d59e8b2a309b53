#pragma once
// A full disk for this process only: while one of these lives, no file the
// process writes may grow past the given size (a write beyond it fails with
// EFBIG instead of raising SIGXFSZ). The old limit comes back when it goes,
// also when a test fails half-way.

#include <QtGlobal>

#include <csignal>
#include <sys/resource.h>

namespace testsupport {

class FileSizeLimit {
public:
    explicit FileSizeLimit(qint64 bytes) : m_previousHandler(std::signal(SIGXFSZ, SIG_IGN))
    {
        m_set = ::getrlimit(RLIMIT_FSIZE, &m_old) == 0;
        rlimit small = m_old;
        small.rlim_cur = rlim_t(bytes);
        m_set = m_set && ::setrlimit(RLIMIT_FSIZE, &small) == 0;
    }
    ~FileSizeLimit()
    {
        if (m_set)
            ::setrlimit(RLIMIT_FSIZE, &m_old);
        std::signal(SIGXFSZ, m_previousHandler);
    }
    FileSizeLimit(const FileSizeLimit &) = delete;
    FileSizeLimit &operator=(const FileSizeLimit &) = delete;

    // Whether the limit is in force.
    bool isSet() const { return m_set; }

private:
    rlimit m_old{};
    void (*m_previousHandler)(int);
    bool m_set = false;
};

} // namespace testsupport
