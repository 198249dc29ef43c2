// Which host and user names each interpreter gets literally, and which are refused.
#include "core/connectors/argument_policy.h"

#include <gtest/gtest.h>

namespace {

const std::string BAD = "Ungültiges Zeichen in Adresse oder Benutzername: ";
const std::string DASH =
    "Adresse oder Benutzername darf nicht mit einem Bindestrich („-“) beginnen.";
const std::optional<std::string> OK;

TEST(ArgumentPolicyTest, CmdAndWindowsTerminalAcceptOnlyWhatTheyPassLiterally) {
    struct Case {
        std::string text;
        std::optional<std::string> cmd;
        std::optional<std::string> wt;
    };
    const Case cases[] = {
        {"srv01.example.com", OK, OK},
        {"fe80::1", OK, OK},
        {"DOMAIN\\admin", OK, OK},
        {"admin@corp.example", OK, OK},
        {"web_01-b$", OK, OK},
        {"a&b", BAD + "&", OK},
        {"a|b", BAD + "|", OK},
        {"a<b>c", BAD + "<", OK},
        {"a^b", BAD + "^", OK},
        {"(x)", BAD + "(", OK},
        {"!x!", BAD + "!", OK},
        {"a,b", BAD + ",", OK},
        {"a=b", BAD + "=", OK},
        {"%PATH%", BAD + "%", BAD + "%"},
        {"a;b", BAD + ";", BAD + ";"},
        {"a\"b", BAD + "\"", BAD + "\""},
        {"a b", BAD + "Leerzeichen", BAD + "Leerzeichen"},
        {"a\tb", BAD + "Tabulator", BAD + "Tabulator"},
        {"a\r\nb", BAD + "Zeilenumbruch", BAD + "Zeilenumbruch"},
        {std::string("a\0b", 3), BAD + "Steuerzeichen", BAD + "Steuerzeichen"},
        {"müller", BAD + "ü", BAD + "ü"},
        {"a\xFF", BAD + "ungültiges UTF-8", BAD + "ungültiges UTF-8"},
        {"", OK, OK},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(connectors::cmd_problem(c.text), c.cmd) << c.text;
        EXPECT_EQ(connectors::wt_problem(c.text), c.wt) << c.text;
    }
}

TEST(ArgumentPolicyTest, NothingPositionalMayLookLikeAnOption) {
    const std::pair<std::string, std::optional<std::string>> cases[] = {
        {"-oProxyCommand=calc", DASH}, {"--help", DASH}, {"123-456", OK}, {"", OK}};
    for (const auto& [text, problem] : cases) {
        EXPECT_EQ(connectors::option_like_problem(text), problem) << text;
    }
}

TEST(ArgumentPolicyTest, SshTargetKeepsUserAndHostApart) {
    struct Case {
        std::string host;
        std::string user;
        std::optional<std::string> problem;
    };
    const Case cases[] = {
        {"srv01", "admin@corp", OK},        {"srv01", "", OK},
        {"evil@srv01", "admin", BAD + "@"}, {"-oProxyCommand=calc", "", DASH},
        {"-srv01", "admin", DASH},          {"srv01", "-oProxyCommand=calc", DASH},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(connectors::ssh_target_problem(c.host, c.user), c.problem)
            << c.user << "@" << c.host;
    }
}

} // namespace
