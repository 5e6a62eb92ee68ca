#pragma once
// The error value that failures travel as. Its text is what the user or the web UI sees, so the
// places that build one use the fixed texts the product defines, not ad-hoc wording.

#include <string>
#include <utility>

namespace tovi {

class Error {
public:
    explicit Error(std::string text) : m_text(std::move(text)) {}
    std::string const& text() const { return m_text; }
    friend bool operator==(Error const&, Error const&) = default;

private:
    std::string m_text;
};

}  // namespace tovi
