#include "core/base64.h"
#include "core/db/customers.h"
#include "core/db/database.h"
#include "core/importing/command_line.h"
#include "core/importing/peers/peer_file.h"
#include "core/logfile.h"
#include "core/paths.h"
#include "core/vault.h"
#include "platform/platform.h"
#include "support/temp_data_dir.h"

#include <gtest/gtest.h>
#include <nettle/gcm.h>
#include <nettle/pbkdf2.h>
#include <sstream>

namespace {

using importing::FolderUse;
using importing::PeerKind;
using Lines = std::vector<std::string>;

const std::filesystem::path FIXTURES = platform::path_from_utf8(WARTORIUM_FIXTURES) / "peers";

std::string fixture(const std::string& name) {
    return testing_support::read_file(FIXTURES / platform::path_from_utf8(name));
}

// mRemoteNG's sealing as its files describe it: Base64 of salt, nonce, cipher text and tag, the
// salt as associated data, the key PBKDF2-HMAC-SHA1 of the master password. Made here with
// nettle directly, apart from the reader's code.
std::string seal(const std::string& plain, const std::string& master, unsigned iterations) {
    static std::uint8_t counter = 0;
    std::string salt(16, '\0');
    std::string nonce(16, '\0');
    for (std::size_t at = 0; at < 16; ++at) {
        salt[at] = static_cast<char>(++counter * 7 + static_cast<int>(at));
        nonce[at] = static_cast<char>(counter * 13 + static_cast<int>(at) * 3);
    }
    const auto bytes = [](const std::string& text) {
        return reinterpret_cast<const std::uint8_t*>(text.data());
    };
    std::uint8_t key[32];
    pbkdf2_hmac_sha1(master.size(), bytes(master), iterations, salt.size(), bytes(salt), sizeof key,
                     key);
    gcm_aes256_ctx context;
    gcm_aes256_set_key(&context, key);
    gcm_aes256_set_iv(&context, nonce.size(), bytes(nonce));
    gcm_aes256_update(&context, salt.size(), bytes(salt));
    std::string cipher(plain.size(), '\0');
    gcm_aes256_encrypt(&context, plain.size(), reinterpret_cast<std::uint8_t*>(cipher.data()),
                       bytes(plain));
    std::string tag(16, '\0');
    gcm_aes256_digest(&context, 16, reinterpret_cast<std::uint8_t*>(tag.data()));
    return base64::encode(salt + nonce + cipher + tag);
}

// The fixture with each "SEALED:<text>" attribute value sealed under the master password.
std::string sealed_fixture(const std::string& name, const std::string& master,
                           unsigned iterations = 1000) {
    std::string text = fixture(name);
    for (std::size_t at = text.find("SEALED:"); at != std::string::npos;
         at = text.find("SEALED:", at)) {
        const std::size_t end = text.find('"', at);
        const std::string plain = text.substr(at + 7, end - at - 7);
        const std::string sealed = seal(plain, master, iterations);
        text.replace(at, end - at, sealed);
        at += sealed.size();
    }
    return text;
}

const importing::PeerSecrets SECRETS{std::nullopt,
                                     [](const std::string& plain) { return "geschützt:" + plain; }};

// One line per entry: folders > name | kind | address | user name | protected password.
Lines entry_lines(const importing::PeerFile& file) {
    Lines lines;
    for (const importing::PeerEntry& entry : file.entries) {
        std::string folders;
        for (const std::string& folder : entry.folders) {
            folders += folder + " > ";
        }
        const db::ConnectionData& connection = entry.connection;
        lines.push_back(folders + entry.name + "|" + connection.type + "|" +
                        connection.address.value_or("") + "|" + connection.username + "|" +
                        connection.password_enc);
    }
    return lines;
}

Lines skipped_lines(const std::vector<importing::Skipped>& skipped) {
    Lines lines;
    for (const importing::Skipped& item : skipped) {
        lines.push_back(importing::skipped_line(item));
    }
    return lines;
}

importing::PeerFile read_fixture(PeerKind kind, const std::string& name, const std::string& bytes) {
    return importing::read_peer(kind, bytes, name, SECRETS);
}

TEST(PeerFilesTest, EachFormatReadsItsConnectionsAndTellsWhatItSkips) {
    const struct {
        PeerKind kind;
        std::string name;
        std::string bytes;
        Lines entries;
        Lines skipped;
    } cases[] = {
        {PeerKind::MRemoteNg,
         "confCons.xml",
         sealed_fixture("confCons.xml", "mR3m"),
         {"Kunden > Müller AG > DC01|rdp|dc01.mueller.local|MUELLER\\admin|geschützt:Geheim 1!",
          "Kunden > Müller AG > Linux-Server|ssh|10.0.0.5:2222|root|",
          "Kunden > Bäckerei Schön > Kasse|vnc|[fe80::1]:5901|techniker|geschützt:Kassenwort",
          "Kunden > Bäckerei Schön > Router|web|https://192.168.7.1:8443||",
          "Eigenes NAS|web|http://nas.local||"},
         {"Kunden/Müller AG/Drucker: Protokoll Telnet wird nicht übernommen",
          "Kunden/Bäckerei Schön/Altsystem: keine Adresse",
          "Kundenportal: Protokoll ICA wird nicht übernommen"}},
        {PeerKind::Rdg,
         "kunden.rdg",
         fixture("kunden.rdg"),
         {"Kanzlei Groß > Standort Süd > Terminalserver|rdp|ts01.kanzlei.local:3390|"
          "KANZLEI\\wartung|",
          "Kanzlei Groß > 2001:db8::10|rdp|2001:db8::10|empfang|",
          "Ohne Gruppe|rdp|pc-lose|techniker|"},
         {"Kanzlei Groß/Standort Süd/Terminalserver: Passwort nicht übernommen: es ist an das "
          "Windows-Konto gebunden, unter dem es gespeichert wurde",
          "Leer: keine Adresse"}},
        {PeerKind::Rdp,
         "Praxis Weiß.rdp",
         fixture("Praxis Weiß.rdp"),
         {"Praxis Weiß|rdp|ts.praxis-weiss.de:3391|PRAXIS\\empfang|"},
         {}},
        {PeerKind::Rdp,
         "buero.rdp",
         fixture("buero.rdp"),
         {"buero|rdp|[2001:db8::5]:3399|chef|"},
         {}},
        {PeerKind::Remmina,
         "kasse.remmina",
         fixture("kasse.remmina"),
         {"Bäckerei Schön > Filialen > Kasse Filiale 2|vnc|kasse2.baeckerei.local:5902||"},
         {"Bäckerei Schön/Filialen/Kasse Filiale 2: Passwort nicht übernommen: Remmina "
          "verschlüsselt es mit einem Schlüssel, der nicht in der Datei steht"}},
        {PeerKind::Remmina,
         "desktop.remmina",
         fixture("desktop.remmina"),
         {},
         {"Büro-PC: Protokoll SPICE wird nicht übernommen"}},
        {PeerKind::PuttyReg,
         "putty.reg",
         fixture("putty.reg"),
         {"Firewall Müller|ssh|fw.mueller.example:2222|admin|", "nas|ssh|nas.local|backup|"},
         {"Sitzung Default Settings: keine Adresse",
          "Sitzung switch: Protokoll telnet wird nicht übernommen"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(importing::peer_kind(platform::path_from_utf8(c.name), c.bytes), c.kind);
        const importing::PeerFile file = read_fixture(c.kind, c.name, c.bytes);
        EXPECT_EQ(entry_lines(file), c.entries);
        EXPECT_EQ(skipped_lines(file.skipped), c.skipped);
    }
}

TEST(PeerFilesTest, TheKindComesFromTheExtensionOrTheContent) {
    const struct {
        std::string name;
        std::string bytes;
        std::optional<PeerKind> kind;
    } cases[] = {
        {"export.xml",
         "\xEF\xBB\xBF<?xml version=\"1.0\"?>\n<!-- x -->\n<mrng:Connections a=\"1\">",
         PeerKind::MRemoteNg},
        {"liste.xml", "<!DOCTYPE a [<!ENTITY b \"<c>\">]>\n<RDCMan>", PeerKind::Rdg},
        {"liste.xml", "<Kunden/>", std::nullopt},
        {"sitzungen.txt",
         "REGEDIT4\r\n[HKEY_CURRENT_USER\\Software\\SimonTatham\\PuTTY\\Sessions\\a]\r\n",
         PeerKind::PuttyReg},
        {"profil", "[remmina]\nserver=a\n", PeerKind::Remmina},
        {"verbindung.txt", "full address:s:host\r\n", PeerKind::Rdp},
        {"kunden.csv", "Name;Firma\r\nA;B\r\n", std::nullopt},
        {"kunden.csv", "\xFF\xFE\x41", std::nullopt},
        {"GROSS.RDG", "", PeerKind::Rdg},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name + ": " + c.bytes);
        EXPECT_EQ(importing::peer_kind(platform::path_from_utf8(c.name), c.bytes), c.kind);
    }
}

TEST(PeerFilesTest, MRemoteNgPasswordsOpenWithTheFilesOwnMasterPassword) {
    const std::string bytes = sealed_fixture("confCons.xml", "Firmengeheimnis", 5000);
    std::string file = bytes;
    file.replace(file.find("KdfIterations=\"1000\""), 20, "KdfIterations=\"5000\"");

    // The file's check value is sealed with the master password too: the default fails.
    const auto read = [&](std::optional<std::string> master) {
        return importing::read_peer(PeerKind::MRemoteNg, file, "confCons.xml",
                                    {std::move(master), SECRETS.protect});
    };
    EXPECT_THROW(read(std::nullopt), importing::MasterPasswordNeeded);
    try {
        read("falsch");
        ADD_FAILURE() << "a wrong master password was taken";
    } catch (const importing::MasterPasswordNeeded& error) {
        EXPECT_STREQ(error.what(), "Das Master-Passwort passt nicht zu dieser Datei.");
    }
    EXPECT_EQ(entry_lines(read("Firmengeheimnis")).front(),
              "Kunden > Müller AG > DC01|rdp|dc01.mueller.local|MUELLER\\admin|"
              "geschützt:Geheim 1!");

    // Without a cipher this reader knows, the connections come without their passwords.
    std::string serpent = sealed_fixture("confCons.xml", "mR3m");
    serpent.replace(serpent.find("EncryptionEngine=\"AES\""), 22, "EncryptionEngine=\"Serpent\"");
    const importing::PeerFile without =
        importing::read_peer(PeerKind::MRemoteNg, serpent, "confCons.xml", SECRETS);
    EXPECT_EQ(entry_lines(without)[0],
              "Kunden > Müller AG > DC01|rdp|dc01.mueller.local|MUELLER\\admin|");
    EXPECT_EQ(skipped_lines(without.skipped)[0],
              "Kunden/Müller AG/DC01: Passwort nicht übernommen: Verschlüsselung Serpent/GCM wird "
              "nicht unterstützt");
}

TEST(PeerFilesTest, AFullyEncryptedMRemoteNgFileIsOpenedWhole) {
    const std::string inner =
        "<Node Name=\"Kunde\" Type=\"Container\"><Node Name=\"PC\" Type=\"Connection\" "
        "Hostname=\"pc.local\" Protocol=\"RDP\" Port=\"3389\" Username=\"anna\" "
        "Password=\"" +
        seal("Pa$$", "mR3m", 1000) + "\"/></Node>";
    const std::string file =
        "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<mrng:Connections "
        "xmlns:mrng=\"http://mremoteng.org\" EncryptionEngine=\"AES\" BlockCipherMode=\"GCM\" "
        "KdfIterations=\"1000\" FullFileEncryption=\"true\" Protected=\"" +
        seal("ThisIsNotProtected", "mR3m", 1000) + "\">" + seal(inner, "mR3m", 1000) +
        "</mrng:Connections>";
    EXPECT_EQ(entry_lines(importing::read_peer(PeerKind::MRemoteNg, file, "c.xml", SECRETS)),
              (Lines{"Kunde > PC|rdp|pc.local|anna|geschützt:Pa$$"}));
}

TEST(PeerFilesTest, HostileOrBrokenFilesAreRefusedInWords) {
    const std::string laughs = "<?xml version=\"1.0\"?>\n<!DOCTYPE lol [<!ENTITY a \"lol\">"
                               "<!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\">"
                               "<!ENTITY c \"&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;\">]>\n"
                               "<mrng:Connections><Node Name=\"&c;\" Type=\"Connection\" "
                               "Hostname=\"&c;\" Protocol=\"RDP\"/></mrng:Connections>";
    std::string deep = "<RDCMan><file>";
    for (int level = 0; level < 100; ++level) {
        deep += "<group><properties><name>g</name></properties>";
    }
    for (int level = 0; level < 100; ++level) {
        deep += "</group>";
    }
    deep += "</file></RDCMan>";
    std::string odd_utf16("\xFF\xFE"
                          "f\0u\0l\0l\0",
                          10);
    odd_utf16 += 'x';
    const struct {
        PeerKind kind;
        std::string bytes;
        // The message, or its beginning when it ends in "…".
        std::string message;
    } cases[] = {
        {PeerKind::MRemoteNg, laughs,
         "Die Datei enthält eine Dokumenttyp-Angabe (<!DOCTYPE …>). Solche Dateien werden nicht "
         "gelesen, weil ihre Entitäten den Rechner lahmlegen können."},
        {PeerKind::MRemoteNg,
         "<mrng:Connections EncryptionEngine=\"AES\" BlockCipherMode=\"GCM\" "
         "KdfIterations=\"4000000000\"/>",
         "Die Datei nennt 4000000000 Runden für die Schlüsselableitung; gelesen werden 1 bis "
         "100000."},
        {PeerKind::Rdg, "<RDCMan><file><group></file></RDCMan>",
         "Die Datei ist kein gültiges XML (Fehler bei Byte …"},
        {PeerKind::Rdg, deep, "Die Gruppen der Datei sind tiefer als 64 Ebenen verschachtelt."},
        {PeerKind::Rdg, "<RDCMan><x/></RDCMan>", "kunden.rdg: die Datei hat kein file-Element."},
        {PeerKind::Rdg,
         "<RDCMan name=\"M\xFC"
         "ller\"><file/></RDCMan>",
         "Byte 15 ist kein gültiges UTF-8: die Datei ist in einer anderen Kodierung gespeichert "
         "(etwa Windows-1252)."},
        {PeerKind::Rdp, odd_utf16, "Die Datei endet mitten in einem UTF-16-Zeichen."},
        {PeerKind::PuttyReg, "Windows Registry Editor Version 5.00\r\n",
         "kunden.rdg: die Datei enthält keine PuTTY-Sitzungen."},
        {PeerKind::Remmina, std::string(importing::MAX_PEER_FILE_SIZE + 1, 'a'),
         "Die Datei „kunden.rdg“ ist größer als 32 MB und wird nicht gelesen."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        try {
            importing::read_peer(c.kind, c.bytes, "kunden.rdg", SECRETS);
            ADD_FAILURE() << "read without complaint";
        } catch (const std::runtime_error& error) {
            const std::string told = error.what();
            if (c.message.ends_with("…")) {
                EXPECT_TRUE(told.starts_with(c.message.substr(0, c.message.size() - 3))) << told;
            } else {
                EXPECT_EQ(told, c.message);
            }
        }
    }
}

TEST(PeerFilesTest, FoldersBecomeCustomersOrTags) {
    const importing::PeerFile file =
        read_fixture(PeerKind::MRemoteNg, "confCons.xml", sealed_fixture("confCons.xml", "mR3m"));
    EXPECT_TRUE(importing::has_folders(file));
    const auto customers = [](const importing::Form& form) {
        Lines lines;
        for (const importing::Customer& customer : form.customers) {
            std::string line = *customer.data.name + " [" + customer.data.tags + "]:";
            for (const db::ConnectionData& connection : customer.connections) {
                line += " " + connection.label;
            }
            lines.push_back(line);
        }
        return lines;
    };
    const importing::Form as_customers = importing::peer_form(file, FolderUse::Customers, "Büro");
    EXPECT_EQ(customers(as_customers),
              (Lines{"Müller AG [Kunden]: DC01 Linux-Server",
                     "Bäckerei Schön [Kunden]: Kasse Router", "Büro []: Eigenes NAS"}));
    EXPECT_EQ(as_customers.skipped.size(), 3U);

    const importing::Form unnamed = importing::peer_form(file, FolderUse::Customers, "  ");
    EXPECT_EQ(unnamed.customers.size(), 2U);
    EXPECT_EQ(skipped_lines(unnamed.skipped).back(), "Eigenes NAS: kein Kunde gewählt");

    EXPECT_EQ(
        customers(importing::peer_form(file, FolderUse::Tags, "")),
        (Lines{"DC01 [Kunden, Müller AG]: DC01", "Linux-Server [Kunden, Müller AG]: Linux-Server",
               "Kasse [Kunden, Bäckerei Schön]: Kasse", "Router [Kunden, Bäckerei Schön]: Router",
               "Eigenes NAS []: Eigenes NAS"}));

    // Connections of one customer from several files make one customer.
    importing::PeerFile two;
    for (const std::string name : {"Praxis Weiß.rdp", "buero.rdp"}) {
        const importing::PeerFile one = read_fixture(PeerKind::Rdp, name, fixture(name));
        two.entries.insert(two.entries.end(), one.entries.begin(), one.entries.end());
    }
    EXPECT_FALSE(importing::has_folders(two));
    EXPECT_EQ(customers(importing::peer_form(two, FolderUse::Customers, "Praxis Weiß")),
              (Lines{"Praxis Weiß []: Praxis Weiß buero"}));
}

TEST(PeerFilesTest, CommandLineImportsAProtectedFileWithItsPasswordFile) {
    const testing_support::TempDataDir data_dir;
    db::init();
    logfile::setup(paths::log_path());
    const std::filesystem::path file = data_dir.root() / "confCons.xml";
    std::string bytes = sealed_fixture("confCons.xml", "Firmengeheimnis");
    testing_support::write_file(file, bytes);

    std::ostringstream refused;
    EXPECT_EQ(importing::run_command(file, refused), 1);
    EXPECT_EQ(
        refused.str(),
        "Import fehlgeschlagen: Die Datei ist mit einem eigenen Master-Passwort geschützt.\n");
    EXPECT_EQ(db::count_customers(), 0);

    const std::filesystem::path password_file = data_dir.root() / "master.txt";
    testing_support::write_file(password_file, "Firmengeheimnis\r\n");
    std::ostringstream out;
    EXPECT_EQ(importing::run_command(file, out, password_file), 0);
    EXPECT_TRUE(out.str().starts_with("3 Kunden, 5 Verbindungen; 3 weitere Angaben werden nicht "
                                      "übernommen\n"))
        << out.str();
    const std::vector<db::Customer> customers = db::list_customers();
    ASSERT_EQ(customers.size(), 3U);
    std::string password;
    for (const db::Customer& customer : customers) {
        for (const db::Connection& connection : db::list_connections(customer.id)) {
            if (connection.label == "DC01") {
                password = vault::decrypt(connection.password_enc);
            }
        }
    }
    EXPECT_EQ(password, "Geheim 1!");
    const std::string log = testing_support::read_file(paths::log_path());
    EXPECT_NE(log.find("Import: nicht übernommen: Kundenportal: Protokoll ICA"), std::string::npos);
    EXPECT_EQ(log.find("Geheim 1!"), std::string::npos);
    EXPECT_EQ(log.find("Firmengeheimnis"), std::string::npos);
}

} // namespace
