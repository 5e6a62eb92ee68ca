#pragma once
// Whether an update package can run here at all, asked before it may replace the program file: a
// correctly signed package of another platform, or no program at all, would leave a program file
// that does not start. Read from the ELF header's first bytes; any thread.

#include "base/error.h"

#include <cstddef>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <span>

namespace tovi::framework::plugins {

// What an ELF header says about the program in it.
struct ExecutableKind {
    std::uint8_t word_size = 0;   // EI_CLASS: 1 for 32-bit, 2 for 64-bit
    std::uint8_t byte_order = 0;  // EI_DATA: 1 little-endian, 2 big-endian
    std::uint16_t type = 0;       // e_type: ET_EXEC or ET_DYN (a position-independent program)
    std::uint16_t machine = 0;    // e_machine
    friend bool operator==(ExecutableKind const&, ExecutableKind const&) = default;
};

// The kind of the program in `header` (the file's first bytes); an error says why it is none.
std::expected<ExecutableKind, Error> executable_kind(std::span<std::byte const> header);

// The kind of the program file at `program` (the running one, read before an update replaces it).
std::expected<ExecutableKind, Error> executable_kind(std::filesystem::path const& program);

// Refuses a package that is not an x86-64 program of the running program's kind. Errors read
// "the update is not a program for this computer: <reason>".
std::expected<void, Error> check_runs_here(std::span<std::byte const> package, ExecutableKind const& running);

}  // namespace tovi::framework::plugins
