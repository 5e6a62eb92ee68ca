#include "os/linux/desktop_entry.h"

#include <fmt/format.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <sstream>

namespace tovi::os::lnx {
namespace {

std::vector<std::string> split_lines(std::string_view text)
{
    std::vector<std::string> lines;
    std::istringstream in{std::string(text)};
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

bool is_section_header(std::string const& line) { return line.starts_with('['); }

}  // namespace

std::expected<std::string, tovi::Error> exec_argument(std::string_view argument)
{
    std::string quoted = "\"";
    for (char c : argument) {
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
            return std::unexpected(tovi::Error("Argument contains a control character"));
        if (c == '"' || c == '`' || c == '$' || c == '\\')
            quoted += '\\';
        if (c == '%')
            quoted += '%';  // field codes start with %
        quoted += c;
    }
    quoted += '"';
    // The string-value escaping of desktop entries applies on top of the Exec quoting.
    std::string escaped;
    for (char c : quoted) {
        if (c == '\\')
            escaped += '\\';
        escaped += c;
    }
    return escaped;
}

std::expected<void, tovi::Error> write_file_atomically(std::filesystem::path const& path, std::string_view content)
{
    std::error_code error;
    std::filesystem::create_directories(path.parent_path(), error);
    if (error)
        return std::unexpected(
            tovi::Error(fmt::format("Failed to create {}: {}", path.parent_path().string(), error.message())));
    auto temporary = path;
    temporary += fmt::format(".{}.tmp", ::getpid());
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out << content;
        out.flush();
        if (!out)
            return std::unexpected(tovi::Error(fmt::format("Failed to write {}", temporary.string())));
    }
    std::filesystem::rename(temporary, path, error);
    if (error) {
        std::filesystem::remove(temporary, error);
        return std::unexpected(tovi::Error(fmt::format("Failed to replace {}", path.string())));
    }
    return {};
}

std::string set_ini_value(std::string_view text, std::string_view section, std::string_view key, std::string_view value)
{
    auto lines = split_lines(text);
    std::string const header = fmt::format("[{}]", section);
    std::string const prefix = fmt::format("{}=", key);
    std::string const entry = prefix + std::string(value);
    auto const join = [&] {
        std::string out;
        for (auto const& line : lines)
            out += line + "\n";
        return out;
    };
    auto const found = std::find(lines.begin(), lines.end(), header);
    if (found == lines.end()) {
        if (!lines.empty() && !lines.back().empty())
            lines.emplace_back();
        lines.push_back(header);
        lines.push_back(entry);
        return join();
    }
    auto line = found + 1;
    for (; line != lines.end() && !is_section_header(*line); ++line) {
        if (line->starts_with(prefix)) {
            *line = entry;
            return join();
        }
    }
    lines.insert(found + 1, entry);
    return join();
}

std::string ini_value(std::string_view text, std::string_view section, std::string_view key)
{
    bool inside = false;
    std::string const prefix = fmt::format("{}=", key);
    for (auto const& line : split_lines(text)) {
        if (is_section_header(line))
            inside = line == fmt::format("[{}]", section);
        else if (inside && line.starts_with(prefix))
            return line.substr(prefix.size());
    }
    return {};
}

}  // namespace tovi::os::lnx
