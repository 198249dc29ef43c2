// Which host and user names, IDs and addresses each interpreter, program or URI handler gets
// literally, and which are refused.
#include "core/connectors/argument_policy.h"

#include <gtest/gtest.h>

namespace {

const std::string BAD = "Ungültiges Zeichen in Adresse oder Benutzername: ";
const std::string DASH =
    "Adresse oder Benutzername darf nicht mit einem Bindestrich („-“) beginnen.";
const std::optional<std::string> OK;

TEST(ArgumentPolicyTest, EachReaderAcceptsOnlyWhatItPassesLiterally) {
    struct Case {
        std::string text;
        std::optional<std::string> cmd;
        std::optional<std::string> wt;
        std::optional<std::string> uri_id;
        std::optional<std::string> uri_host;
    };
    const Case cases[] = {
        {"srv01.example.com", OK, OK, OK, OK},
        {"fe80::1", OK, OK, BAD + ":", OK},
        {"[fe80::1]:5901", OK, OK, BAD + "[", OK},
        {"DOMAIN\\admin", OK, OK, BAD + "\\", BAD + "\\"},
        {"admin@corp.example", OK, OK, OK, BAD + "@"},
        {"web_01-b$", OK, OK, BAD + "$", BAD + "$"},
        {"1?x#y", OK, OK, BAD + "?", BAD + "?"},
        {"h/x", OK, OK, BAD + "/", BAD + "/"},
        {"a&b", BAD + "&", OK, BAD + "&", BAD + "&"},
        {"a|b", BAD + "|", OK, BAD + "|", BAD + "|"},
        {"a<b>c", BAD + "<", OK, BAD + "<", BAD + "<"},
        {"a^b", BAD + "^", OK, BAD + "^", BAD + "^"},
        {"(x)", BAD + "(", OK, BAD + "(", BAD + "("},
        {"!x!", BAD + "!", OK, BAD + "!", BAD + "!"},
        {"a,b", BAD + ",", OK, BAD + ",", BAD + ","},
        {"a=b", BAD + "=", OK, BAD + "=", BAD + "="},
        {"%PATH%", BAD + "%", BAD + "%", BAD + "%", BAD + "%"},
        {"a;b", BAD + ";", BAD + ";", BAD + ";", BAD + ";"},
        {"a\"b", BAD + "\"", BAD + "\"", BAD + "\"", BAD + "\""},
        {"a'b", OK, OK, BAD + "'", BAD + "'"},
        {"a b", BAD + "Leerzeichen", BAD + "Leerzeichen", BAD + "Leerzeichen", BAD + "Leerzeichen"},
        {"a\tb", BAD + "Tabulator", BAD + "Tabulator", BAD + "Tabulator", BAD + "Tabulator"},
        {"a\r\nb", BAD + "Zeilenumbruch", BAD + "Zeilenumbruch", BAD + "Zeilenumbruch",
         BAD + "Zeilenumbruch"},
        {std::string("a\0b", 3), BAD + "Steuerzeichen", BAD + "Steuerzeichen",
         BAD + "Steuerzeichen", BAD + "Steuerzeichen"},
        {"müller", BAD + "ü", BAD + "ü", BAD + "ü", BAD + "ü"},
        {"a\xFF", BAD + "ungültiges UTF-8", BAD + "ungültiges UTF-8", BAD + "ungültiges UTF-8",
         BAD + "ungültiges UTF-8"},
        {"", OK, OK, OK, OK},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(connectors::cmd_problem(c.text), c.cmd) << c.text;
        EXPECT_EQ(connectors::wt_problem(c.text), c.wt) << c.text;
        EXPECT_EQ(connectors::uri_id_problem(c.text), c.uri_id) << c.text;
        EXPECT_EQ(connectors::uri_host_problem(c.text), c.uri_host) << c.text;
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
