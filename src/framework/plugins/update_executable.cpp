#include "framework/plugins/update_executable.h"

#include <fmt/format.h>

#include <array>
#include <fstream>

namespace tovi::framework::plugins {

namespace {

constexpr std::array<std::byte, 4> elf_magic{std::byte{0x7f}, std::byte{'E'}, std::byte{'L'}, std::byte{'F'}};
constexpr std::size_t class_at = 4, data_at = 5, type_at = 16, machine_at = 18;
constexpr std::size_t header_size_32 = 52, header_size_64 = 64;
constexpr std::uint16_t type_executable = 2, type_position_independent = 3;
// The one machine the "linux-x86_64" package is for.
constexpr std::uint16_t machine_x86_64 = 62;

std::uint16_t half_word(std::span<std::byte const> bytes, std::size_t at, std::uint8_t byte_order)
{
    auto const first = std::to_integer<std::uint16_t>(bytes[at]);
    auto const second = std::to_integer<std::uint16_t>(bytes[at + 1]);
    return byte_order == 1 ? static_cast<std::uint16_t>(first | second << 8)
                           : static_cast<std::uint16_t>(first << 8 | second);
}

std::string_view word_size_text(std::uint8_t size) { return size == 1 ? "32-bit" : "64-bit"; }

}  // namespace

std::expected<ExecutableKind, Error> executable_kind(std::span<std::byte const> header)
{
    auto const refused = [](std::string_view why) { return std::unexpected(Error(std::string(why))); };
    if (header.size() < elf_magic.size() || !std::equal(elf_magic.begin(), elf_magic.end(), header.begin()))
        return refused("it is not an ELF program");
    ExecutableKind kind;
    kind.word_size = std::to_integer<std::uint8_t>(header[class_at]);
    kind.byte_order = std::to_integer<std::uint8_t>(header[data_at]);
    if ((kind.word_size != 1 && kind.word_size != 2) || (kind.byte_order != 1 && kind.byte_order != 2))
        return refused("its ELF header is malformed");
    if (header.size() < (kind.word_size == 1 ? header_size_32 : header_size_64))
        return refused("its ELF header is cut short");
    kind.type = half_word(header, type_at, kind.byte_order);
    kind.machine = half_word(header, machine_at, kind.byte_order);
    if (kind.type != type_executable && kind.type != type_position_independent)
        return refused(fmt::format("it is not an executable program (ELF type {})", kind.type));
    return kind;
}

std::expected<ExecutableKind, Error> executable_kind(std::filesystem::path const& program)
{
    std::array<char, header_size_64> header{};
    std::ifstream in(program, std::ios::binary);
    in.read(header.data(), header.size());
    return executable_kind(std::as_bytes(std::span(header.data(), static_cast<std::size_t>(in.gcount()))));
}

std::expected<void, Error> check_runs_here(std::span<std::byte const> package, ExecutableKind const& running)
{
    auto const refused = [](std::string_view why) {
        return std::unexpected(Error(fmt::format("the update is not a program for this computer: {}", why)));
    };
    auto const kind = executable_kind(package);
    if (!kind)
        return refused(kind.error().text());
    if (kind->machine != machine_x86_64 || kind->machine != running.machine)
        return refused(fmt::format("it is built for another processor (ELF machine {}, this is {})", kind->machine,
                                   running.machine));
    if (kind->word_size != running.word_size)
        return refused(fmt::format("it is a {} program, this is a {} one", word_size_text(kind->word_size),
                                   word_size_text(running.word_size)));
    if (kind->byte_order != running.byte_order)
        return refused("its byte order is not this program's");
    if (kind->type != running.type)
        return refused(fmt::format("its ELF type {} is not this program's ({})", kind->type, running.type));
    return {};
}

}  // namespace tovi::framework::plugins
