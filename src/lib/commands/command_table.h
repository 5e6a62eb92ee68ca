#pragma once
// Commands declared as data: a name, how it runs, its body and its arguments' keys and types.
// One adapter template decodes the arguments in declaration order (stopping at the first bad one,
// so the body never runs with a bad argument) and writes the body's result as the JSON answer.
//
//   constexpr CommandEntry<Ctx> entries[] = {
//       sync<Ctx, set_debug_mode, Arg<bool, "enabled">>("set_debug_mode"),
//   };

#include "lib/commands/answer.h"
#include "lib/commands/arguments.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

namespace tovi::commands {

template <std::size_t N>
struct Key {
    char text[N]{};
    constexpr Key(char const (&literal)[N]) { std::copy_n(literal, N, text); }
    constexpr std::string_view view() const { return {text, N - 1}; }
};

// One JSON argument of a command: its type and its key in the payload.
template <class T, Key K>
struct Arg {
    using type = T;
    static constexpr std::string_view key = K.view();
};

// How one argument is described to the web UI's command manifest: its key, its JSON type and
// whether it may be absent or null.
struct ArgSpec {
    std::string_view key;
    std::string_view type;  // "string", "boolean", "number", "i32", "u32", "u64", "string[]"
    bool optional;
};

template <class T>
struct ArgType;
template <>
struct ArgType<std::string> {
    static constexpr std::string_view name = "string";
};
template <>
struct ArgType<bool> {
    static constexpr std::string_view name = "boolean";
};
template <>
struct ArgType<double> {
    static constexpr std::string_view name = "number";
};
template <>
struct ArgType<std::int32_t> {
    static constexpr std::string_view name = "i32";
};
template <>
struct ArgType<std::uint32_t> {
    static constexpr std::string_view name = "u32";
};
template <>
struct ArgType<std::uint64_t> {
    static constexpr std::string_view name = "u64";
};
template <>
struct ArgType<std::vector<std::string>> {
    static constexpr std::string_view name = "string[]";
};

template <class T>
struct ArgType<std::optional<T>> {
    static constexpr std::string_view name = ArgType<T>::name;
    static constexpr bool optional = true;
};

template <class A>
constexpr ArgSpec arg_spec()
{
    using Type = ArgType<typename A::type>;
    if constexpr (requires { Type::optional; })
        return {A::key, Type::name, true};
    else
        return {A::key, Type::name, false};
}

template <class... Args>
inline constexpr std::array<ArgSpec, sizeof...(Args)> arg_specs{arg_spec<Args>()...};

// sync: decoded, run and answered by the caller's thread. async: a task of the executor decodes,
// runs and answers. fixed: answered at once without reading the payload.
enum class CommandKind { Sync, Async, Fixed };

template <class Context>
struct CommandEntry {
    std::string_view name;
    CommandKind kind;
    Answer (*run)(Context&, Arguments const&);
    std::span<ArgSpec const> args;  // in the order they are read
};

template <class Context, auto Body, class... Args>
Answer run_command(Context& context, Arguments const& arguments)
{
    std::tuple<std::optional<typename Args::type>...> values;
    std::string error;
    bool const decoded = [&]<std::size_t... I>(std::index_sequence<I...>)
    {
        [[maybe_unused]] auto decode_one = [&]<std::size_t Index, class A>() {
            auto value = arguments.get<typename A::type>(A::key);
            if (!value) {
                error = std::move(value.error());
                return false;
            }
            std::get<Index>(values).emplace(std::move(*value));
            return true;
        };
        return (decode_one.template operator()<I, Args>() && ...);
    }
    (std::index_sequence_for<Args...>{});
    if (!decoded)
        return std::unexpected(std::move(error));

    return std::apply(
        [&](auto&... value) -> Answer {
            using Result = decltype(Body(context, std::move(*value)...));
            if constexpr (std::is_void_v<Result>) {
                Body(context, std::move(*value)...);
                return nullptr;
            } else {
                return to_answer(Body(context, std::move(*value)...));
            }
        },
        values);
}

template <class Context, auto Body, class... Args>
constexpr CommandEntry<Context> sync(std::string_view name)
{
    return {name, CommandKind::Sync, &run_command<Context, Body, Args...>, arg_specs<Args...>};
}

template <class Context, auto Body, class... Args>
constexpr CommandEntry<Context> async(std::string_view name)
{
    return {name, CommandKind::Async, &run_command<Context, Body, Args...>, arg_specs<Args...>};
}

template <class Context>
constexpr CommandEntry<Context> fixed_true(std::string_view name)
{
    return {name, CommandKind::Fixed, [](Context&, Arguments const&) -> Answer { return true; }, {}};
}

// Exact, case-sensitive match of the whole name; nothing is allocated.
template <class Context>
CommandEntry<Context> const* find_command(std::span<CommandEntry<Context> const> table, std::string_view name)
{
    auto const found = std::find_if(table.begin(), table.end(), [&](auto const& entry) { return entry.name == name; });
    return found == table.end() ? nullptr : &*found;
}

}  // namespace tovi::commands
