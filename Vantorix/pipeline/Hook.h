#pragma once
// One step of a take that another subsystem provides (the focused field, the
// start cue, the microphone permission …), connected once by the program's
// wiring. A second connection is a wiring fault: it is refused with a warning
// and the first one stays, so no subsystem silently replaces another's step.
// A hook nobody connected is not available (false in a test), and the view
// model lists it among its unset hooks.

#include "pipeline/PipelineLogging.h"

#include <functional>
#include <utility>

template<class Signature>
class Hook;

template<class R, class... Args>
class Hook<R(Args...)> {
public:
    using Function = std::function<R(Args...)>;

    explicit Hook(const char *name) : m_name(name) {}
    Hook(const Hook &) = delete;
    Hook &operator=(const Hook &) = delete;

    // Connects the step; refused (with a warning) when one is connected already.
    Hook &operator=(Function fn)
    {
        connect(std::move(fn));
        return *this;
    }
    bool connect(Function fn)
    {
        if (!fn)
            return false;
        if (m_fn) {
            qCWarning(lcPipeline, "[ContentViewModel] %s is connected already; the second connection is refused",
                      m_name);
            return false;
        }
        m_fn = std::move(fn);
        return true;
    }

    explicit operator bool() const { return bool(m_fn); }
    R operator()(Args... args) const { return m_fn(std::forward<Args>(args)...); }
    const char *name() const { return m_name; }

private:
    const char *m_name;
    Function m_fn;
};
