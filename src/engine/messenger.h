// Named method channels as they cross between the host, the engine and the application: a method name, an argument
// and one reply, each value as JSON text. This header is free of Qt, so that a host of any kind can include it.
#pragma once

#include <functional>
#include <memory>
#include <string>

namespace dravik::engine {

// The one reply of a method call.
struct MethodResult {
    enum class Kind { Success, Failure, NotImplemented };

    Kind kind = Kind::Success;
    // JSON text of the value; empty when there is none.
    std::string value;
    // What went wrong, for a failure.
    std::string message;

    static MethodResult success(std::string value = {}) { return {Kind::Success, std::move(value), {}}; }
    static MethodResult failure(std::string message) { return {Kind::Failure, {}, std::move(message)}; }
    static MethodResult notImplemented() { return {Kind::NotImplemented, {}, {}}; }
};

// Takes the reply. It may be called later, but only once.
using Reply = std::function<void(MethodResult)>;
using MethodHandler = std::function<void(const std::string &method, const std::string &argument, Reply reply)>;

// One side's end of the channels. Calls are delivered on a later turn of the UI thread's loop, never inside invoke().
class Messenger {
public:
    virtual ~Messenger() = default;

    // An empty reply means that none is awaited. A channel without a handler answers not implemented.
    virtual void invoke(const std::string &channel, const std::string &method, const std::string &argument,
                        Reply reply) = 0;
    // An empty handler removes the present one.
    virtual void setHandler(const std::string &channel, MethodHandler handler) = 0;
};

} // namespace dravik::engine
