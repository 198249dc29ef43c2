#include "win/command_line.h"

namespace platform::win {

namespace {

// One argument by the rules of the C runtime's parser: inside quotes, backslashes count only
// before a quote, where each is doubled and the quote itself escaped.
void append_argument(std::wstring& out, std::wstring_view arg) {
    if (!arg.empty() && arg.find_first_of(L" \t\n\v\"") == std::wstring_view::npos) {
        out += arg;
        return;
    }
    out += L'"';
    for (size_t at = 0;; ++at) {
        size_t backslashes = 0;
        while (at < arg.size() && arg[at] == L'\\') {
            ++at;
            ++backslashes;
        }
        if (at == arg.size()) {
            out.append(backslashes * 2, L'\\');
            break;
        }
        if (arg[at] == L'"') {
            out.append(backslashes * 2 + 1, L'\\');
        } else {
            out.append(backslashes, L'\\');
        }
        out += arg[at];
    }
    out += L'"';
}

bool ends_with_ignoring_case(std::wstring_view text, std::wstring_view suffix) {
    if (text.size() < suffix.size()) {
        return false;
    }
    text.remove_prefix(text.size() - suffix.size());
    for (size_t i = 0; i < suffix.size(); ++i) {
        const wchar_t c = text[i] >= L'A' && text[i] <= L'Z' ? text[i] - L'A' + L'a' : text[i];
        if (c != suffix[i]) {
            return false;
        }
    }
    return true;
}

} // namespace

std::wstring command_line(std::wstring_view program, const std::vector<std::wstring>& args) {
    size_t capacity = program.size() + 3;
    for (const auto& arg : args) {
        capacity += 2 * arg.size() + 3;
    }
    std::wstring out;
    out.reserve(capacity);
    // The first word is read without backslash escapes; a path holds no quotes.
    const bool quote_program = program.find_first_of(L" \t") != std::wstring_view::npos;
    if (quote_program) {
        out += L'"';
    }
    out += program;
    if (quote_program) {
        out += L'"';
    }
    for (const auto& arg : args) {
        out += L' ';
        append_argument(out, arg);
    }
    return out;
}

bool is_batch_file(std::wstring_view program) {
    // Windows drops trailing dots and blanks from a file name: "viewer.bat. " runs viewer.bat.
    while (!program.empty() && (program.back() == L'.' || program.back() == L' ')) {
        program.remove_suffix(1);
    }
    return ends_with_ignoring_case(program, L".bat") || ends_with_ignoring_case(program, L".cmd");
}

bool cmd_would_interpret(std::wstring_view arg) {
    return arg.find_first_of(L"%!^&|<>()\"\r\n") != std::wstring_view::npos;
}

} // namespace platform::win
