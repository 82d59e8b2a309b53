#pragma once
// The verbose switch set for a test's scope (as the program's wiring sets it
// from "vantorix_verbose_logging"), and put back afterwards.

#include "foundation/FileLog.h"

namespace testsupport {

class VerboseLogging {
public:
    explicit VerboseLogging(bool on = true) : m_previous(verboseLoggingEnabled()) { setVerboseLoggingEnabled(on); }
    ~VerboseLogging() { setVerboseLoggingEnabled(m_previous); }
    VerboseLogging(const VerboseLogging &) = delete;
    VerboseLogging &operator=(const VerboseLogging &) = delete;

private:
    bool m_previous;
};

} // namespace testsupport
