// What a text typed into the customer search offers to connect to at once, and as which kinds.
#include "core/connectors/quick_target.h"

#include <gtest/gtest.h>
#include <string>

namespace {

// The offered kinds joined by ",", after the address and a "|"; "-" when nothing is offered.
std::string offer(std::string_view typed) {
    const std::optional<connectors::QuickTarget> target = connectors::quick_target(typed);
    if (!target) {
        return "-";
    }
    std::string text = target->address + "|";
    for (size_t i = 0; i < target->kinds.size(); ++i) {
        text += (i == 0 ? "" : ",") + std::string(target->kinds[i]);
    }
    return text;
}

TEST(QuickTargetTest, TheFormOfTheTextDecidesTheKindsOffered) {
    const std::string ids = "|anydesk,teamviewer,rustdesk";
    const std::string hosts = "|rdp,ssh,vnc,web";
    struct Case {
        std::string typed;
        std::string offered;
    };
    const Case cases[] = {
        // Remote-support IDs: 9 or 10 digits, blanks anywhere between, trimmed at the ends.
        {"123456789", "123456789" + ids},
        {"123 456 789", "123 456 789" + ids},
        {"  1 234 567 890 ", "1 234 567 890" + ids},
        {"1234567890", "1234567890" + ids},
        {"12345678", "-"},
        {"12345678901", "-"},
        {"123 456 78", "-"},
        {"123-456-789", "-"},
        {"123\t456\t789", "-"},
        // IPv4, with and without port.
        {"192.168.1.20", "192.168.1.20" + hosts},
        {"10.0.0.5:3390", "10.0.0.5:3390" + hosts},
        {"256.1.1.1", "-"},
        {"1.2.3", "-"},
        {"10.0.0.5:99999", "-"},
        {"10.0.0.5:", "-"},
        // IPv6: bare, or in brackets with a port, which ssh cannot take.
        {"fe80::1", "fe80::1" + hosts},
        {"2001:db8:0:0:0:0:0:1", "2001:db8:0:0:0:0:0:1" + hosts},
        {"[fe80::1]:3389", "[fe80::1]:3389|rdp,vnc,web"},
        {"fe80::1::2", "-"},
        {"12:30", "-"},
        // Host names: a dot or a digit tells them from a customer's name.
        {"srv01", "srv01" + hosts},
        {"nas.firma.local", "nas.firma.local" + hosts},
        {"pc-buchhaltung.lan:2222", "pc-buchhaltung.lan:2222" + hosts},
        {"Hans", "-"},
        {"Huber-Meier", "-"},
        {"-srv01", "-"},
        {"srv-.firma", "-"},
        {"srv..firma", "-"},
        {"Müller.ch", "-"},
        {"hans@firma.ch", "-"},
        {"Hans Muster", "-"},
        // URLs: the browser only.
        {"https://192.168.1.1/admin", "https://192.168.1.1/admin|web"},
        {"HTTP://router.local", "HTTP://router.local|web"},
        {"https://", "-"},
        {"https://a b", "-"},
        {"ftp://files.firma.ch", "-"},
        {"file:///C:/Windows/system32/calc.exe", "-"},
        {"javascript:alert(1)", "-"},
        // Junk and text with shell characters: never offered.
        {"", "-"},
        {"   ", "-"},
        {"Notiz: Drucker", "-"},
        {"srv01;calc", "-"},
        {"srv01 & calc", "-"},
        {"srv01|calc", "-"},
        {"$(reboot).local", "-"},
        {"`id`.local", "-"},
        {"%COMSPEC%.local", "-"},
        {"123456789&calc", "-"},
        {"123 456 789\n", "123 456 789" + ids},
        {"srv01\ncalc", "-"},
        {"\"srv01\"", "-"},
        {"/v:srv01", "-"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(offer(c.typed), c.offered) << "typed: " << c.typed;
    }
}

} // namespace
