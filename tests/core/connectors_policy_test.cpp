// Which host and user names, IDs, addresses and passwords each interpreter, program or URI
// handler gets literally, and which are refused.
#include "core/connectors/argument_policy.h"

#include <gtest/gtest.h>

namespace {

const std::string BAD = "Ungültiges Zeichen in Adresse oder Benutzername: ";
const std::string DASH =
    "Adresse oder Benutzername darf nicht mit einem Bindestrich („-“) beginnen.";
const std::string SLASH =
    "Adresse oder Benutzername darf nicht mit einem Schrägstrich („/“) beginnen.";
const std::string RDP = "Ungültige RDP-Adresse: erlaubt sind ein Rechnername, eine IPv4- oder "
                        "eine IPv6-Adresse, wahlweise mit „:Port“.";
const std::string WEB = "Nur http- und https-Adressen können geöffnet werden.";
const std::optional<std::string> OK;

TEST(ArgumentPolicyTest, EachReaderAcceptsOnlyWhatItPassesLiterally) {
    struct Case {
        std::string text;
        std::optional<std::string> command_line;
        std::optional<std::string> ssh;
        std::optional<std::string> uri_id;
        std::optional<std::string> uri_host;
    };
    const Case cases[] = {
        {"srv01.example.com", OK, OK, OK, OK},
        {"fe80::1", OK, OK, BAD + ":", OK},
        {"[fe80::1]:5901", OK, BAD + "[", BAD + "[", OK},
        {"DOMAIN\\admin", OK, OK, BAD + "\\", BAD + "\\"},
        {"admin@corp.example", OK, OK, OK, BAD + "@"},
        {"web_01-b", OK, OK, OK, OK},
        {"web_01$", OK, BAD + "$", BAD + "$", BAD + "$"},
        {"1?x#y", OK, BAD + "?", BAD + "?", BAD + "?"},
        {"h/x", OK, BAD + "/", BAD + "/", BAD + "/"},
        {"a&b", OK, BAD + "&", BAD + "&", BAD + "&"},
        {"a|b", OK, BAD + "|", BAD + "|", BAD + "|"},
        {"a<b>c", OK, BAD + "<", BAD + "<", BAD + "<"},
        {"a^b", OK, BAD + "^", BAD + "^", BAD + "^"},
        {"(x)", OK, BAD + "(", BAD + "(", BAD + "("},
        {"!x!", OK, BAD + "!", BAD + "!", BAD + "!"},
        {"a,b", OK, BAD + ",", BAD + ",", BAD + ","},
        {"a=b", OK, BAD + "=", BAD + "=", BAD + "="},
        {"`x`", OK, BAD + "`", BAD + "`", BAD + "`"},
        {"$(x)", OK, BAD + "$", BAD + "$", BAD + "$"},
        {"%PATH%", OK, BAD + "%", BAD + "%", BAD + "%"},
        {"a;b", OK, BAD + ";", BAD + ";", BAD + ";"},
        {"a\"b", OK, BAD + "\"", BAD + "\"", BAD + "\""},
        {"a'b", OK, BAD + "'", BAD + "'", BAD + "'"},
        {"a b", OK, BAD + "Leerzeichen", BAD + "Leerzeichen", BAD + "Leerzeichen"},
        {"a\tb", BAD + "Tabulator", BAD + "Tabulator", BAD + "Tabulator", BAD + "Tabulator"},
        {"a\r\nb", BAD + "Zeilenumbruch", BAD + "Zeilenumbruch", BAD + "Zeilenumbruch",
         BAD + "Zeilenumbruch"},
        {std::string("a\0b", 3), BAD + "Steuerzeichen", BAD + "Steuerzeichen",
         BAD + "Steuerzeichen", BAD + "Steuerzeichen"},
        {"a\x7F", BAD + "Steuerzeichen", BAD + "Steuerzeichen", BAD + "Steuerzeichen",
         BAD + "Steuerzeichen"},
        // Look-alikes that the ANSI code page turns into "-", a quote and a blank.
        {"－－plain", BAD + "－ (U+FF0D)", BAD + "－ (U+FF0D)", BAD + "－ (U+FF0D)",
         BAD + "－ (U+FF0D)"},
        {"a＂b", BAD + "＂ (U+FF02)", BAD + "＂ (U+FF02)", BAD + "＂ (U+FF02)",
         BAD + "＂ (U+FF02)"},
        {"a\u3000b", BAD + "\u3000 (U+3000)", BAD + "\u3000 (U+3000)", BAD + "\u3000 (U+3000)",
         BAD + "\u3000 (U+3000)"},
        {"müller", BAD + "ü (U+00FC)", BAD + "ü (U+00FC)", BAD + "ü (U+00FC)", BAD + "ü (U+00FC)"},
        {"😀", BAD + "😀 (U+1F600)", BAD + "😀 (U+1F600)", BAD + "😀 (U+1F600)", BAD + "😀 (U+1F600)"},
        {"a\xFF", BAD + "ungültiges UTF-8", BAD + "ungültiges UTF-8", BAD + "ungültiges UTF-8",
         BAD + "ungültiges UTF-8"},
        {"", OK, OK, OK, OK},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(connectors::command_line_problem(c.text), c.command_line) << c.text;
        EXPECT_EQ(connectors::ssh_name_problem(c.text), c.ssh) << c.text;
        EXPECT_EQ(connectors::uri_id_problem(c.text), c.uri_id) << c.text;
        EXPECT_EQ(connectors::uri_host_problem(c.text), c.uri_host) << c.text;
    }
}

TEST(ArgumentPolicyTest, NothingPositionalMayLookLikeAnOption) {
    const std::pair<std::string, std::optional<std::string>> cases[] = {
        {"-oProxyCommand=calc", DASH},
        {"--help", DASH},
        {"/install", SLASH},
        {"/", SLASH},
        {"123-456", OK},
        {"a/b", OK},
        {"", OK},
    };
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
        {"srv01", "admin@corp", OK},
        {"srv01", "", OK},
        {"evil@srv01", "admin", BAD + "@"},
        {"-oProxyCommand=calc", "", DASH},
        {"-srv01", "admin", DASH},
        {"srv01", "-oProxyCommand=calc", DASH},
        {"/srv01", "", SLASH},
        {"srv01", "/admin", SLASH},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(connectors::ssh_target_problem(c.host, c.user), c.problem)
            << c.user << "@" << c.host;
    }
}

TEST(ArgumentPolicyTest, RdpTakesHostsAndAddressesWithAPortOnly) {
    const std::pair<std::string, std::optional<std::string>> cases[] = {
        {"srv01", OK},
        {"srv01:3390", OK},
        {"srv-01.corp.example", OK},
        {"terminal_1", OK},
        {"192.168.1.10:3389", OK},
        {"[fe80::1]", OK},
        {"[fe80::1]:3390", OK},
        {"[::ffff:10.0.0.1]:3389", OK},
        {"fe80::1", OK},
        {"srv01\" /admin \"x", BAD + "\""},
        {"srv01 /admin", BAD + "Leerzeichen"},
        {"srv01:3389/admin", BAD + "/"},
        {"srv01:", RDP},
        {"srv01:33a", RDP},
        {":3389", RDP},
        {"*", BAD + "*"},
        {"_srv01", RDP},
        {"-admin", RDP},
        {"srv01:-1", RDP},
        {"[fe80::1", RDP},
        {"[fe80::1]x", RDP},
        {"[srv01]:3389", RDP},
        {"fe80::1:x", RDP},
        {"", RDP},
        {"srv\u3000 01", BAD + "\u3000 (U+3000)"},
        {std::string("srv01\0 /admin", 13), BAD + "Steuerzeichen"},
    };
    for (const auto& [address, problem] : cases) {
        EXPECT_EQ(connectors::rdp_address_problem(address), problem) << address;
    }
}

TEST(ArgumentPolicyTest, TheBrowserOpensHttpAndHttpsOnly) {
    const std::pair<std::string, std::optional<std::string>> cases[] = {
        {"https://192.168.1.1", OK},
        {"http://nas:5000/login?u=a&b=c", OK},
        {"HTTPS://Router.example/", OK},
        {"https://müller.example/straße", OK},
        {"https://nas/x?u=a://b", OK},
        {"file:///C:/Users/Public/payload.exe", WEB},
        {"FILE://server/share/run.bat", WEB},
        {"C://Users/Public/payload.exe", WEB},
        {"ftp://nas/a", WEB},
        {"javascript:alert(1)", WEB},
        {"httpx://nas", WEB},
        {"https:/nas", WEB},
        {"https://nas\" --new-window file:///C:/x", BAD + "\""},
        {"https://nas\n", BAD + "Zeilenumbruch"},
        {std::string("https://nas\0x", 13), BAD + "Steuerzeichen"},
    };
    for (const auto& [url, problem] : cases) {
        EXPECT_EQ(connectors::web_address_problem(url), problem) << url;
    }
}

TEST(ArgumentPolicyTest, PasswordsOnACommandLineHoldNoControlCharacters) {
    const std::string refused =
        "Das Passwort enthält ein Steuerzeichen und kann dem Programm nicht übergeben werden.";
    const std::pair<std::string, std::optional<std::string>> cases[] = {
        {"geheim wört €", OK}, {" \"quoted\" & %x% ", OK}, {"－＂\u3000", OK},
        {"a\tb", refused},     {"a\nb", refused},          {std::string("a\0b", 3), refused},
    };
    for (const auto& [password, problem] : cases) {
        EXPECT_EQ(connectors::password_argument_problem(password), problem) << password;
    }
}

} // namespace
