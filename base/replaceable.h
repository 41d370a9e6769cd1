// A system call that a test may stand in for. The program calls through the
// object; a test puts a stand-in in place for one scope, and the system's call
// is back when that scope ends, on every path out of the test. The system's
// call stays within reach, so a stand-in can record a call and pass it on.
//
// Two rules, which the program's shape (one thread, stand-ins held by
// scoped objects) keeps: scopes on one object end in the reverse order of
// their start, and all of them live on the one thread that calls through
// the object. A scope that ended out of order would put back a stand-in
// whose own scope is over, so it stops the program with a message instead.
// And a stand-in must not replace its own object while it runs: the new
// stand-in would take the place of the function that is running.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <utility>

template <typename Signature>
class Replaceable;

template <typename Result, typename... Args>
class Replaceable<Result(Args...)> {
public:
    using Function = std::function<Result(Args...)>;

    explicit Replaceable(Function real) : real_(std::move(real)), current_(real_) {}
    Replaceable(const Replaceable&) = delete;
    Replaceable& operator=(const Replaceable&) = delete;

    Result operator()(Args... args) const { return current_(std::forward<Args>(args)...); }
    // The system's call, whatever stands in for it now.
    Result Real(Args... args) const { return real_(std::forward<Args>(args)...); }

    // Holds a stand-in in place while it lives, then puts back what was there
    // before, so stand-ins nest.
    class [[nodiscard]] Scope {
    public:
        Scope(Replaceable& target, Function standIn)
            : target_(target),
              previous_(std::exchange(target.current_, std::move(standIn))),
              depth_(++target.depth_) {}
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;
        ~Scope() {
            if (target_.depth_ != depth_) {
                std::fputs("Replaceable: a stand-in's scope ended before a later one\n", stderr);
                std::abort();
            }
            --target_.depth_;
            target_.current_ = std::move(previous_);
        }

    private:
        Replaceable& target_;
        Function previous_;
        const int depth_;
    };

    Scope Replace(Function standIn) { return Scope(*this, std::move(standIn)); }

private:
    const Function real_;
    Function current_;
    // How many scopes hold a stand-in now.
    int depth_ = 0;
};
