#include "core/invoice_sender.h"
#include "core/settings.h"
#include "support/temp_data_dir.h"

#include <gtest/gtest.h>
#include <stdexcept>

using testing_support::read_file;
using testing_support::TempDataDir;
using testing_support::write_file;

namespace {

class InvoiceSenderTest : public ::testing::Test {
protected:
    TempDataDir temp;
    std::filesystem::path file = temp.root() / "settings.json";
};

TEST_F(InvoiceSenderTest, TheSenderComesBackAsSavedAlsoInAFreshStore) {
    billing::Sender sender;
    sender.firm = "Korvanel GmbH";
    sender.name = "Hans Muster";
    sender.street = "Bahnhofstrasse 1";
    sender.postal_code = "8001";
    sender.town = "Zürich";
    sender.country = "LI";
    sender.email = "hans@korvanel.ch";
    sender.phone = "+41 44 123 45 67";
    sender.vat_number = "CHE-123.456.789 MWST";
    sender.iban = "CH93 0076 2011 6238 5295 7";
    sender.logo_file = "C:\\Logos\\korvanel.png";
    sender.closing_text = "Vielen Dank.\nBis bald.";
    sender.address_window = billing::AddressWindow::left;
    {
        settings::Store store(file);
        store.set("auto_backup", false);
        billing::save_sender(store, sender);
        EXPECT_EQ(billing::load_sender(store), sender);
    }
    settings::Store fresh(file);
    EXPECT_EQ(billing::load_sender(fresh), sender);
    EXPECT_EQ(fresh.get_bool("auto_backup", true), false) << "other settings stay";
}

TEST_F(InvoiceSenderTest, AbsentOrUnusableMembersGiveTheDefaults) {
    const billing::Sender defaults;
    EXPECT_EQ(defaults.country, "CH");
    EXPECT_EQ(defaults.address_window, billing::AddressWindow::right);
    for (const char* json :
         {"{}", R"({"invoice_sender": "Korvanel"})", R"({"invoice_sender": {"firm": 7}})",
          R"({"invoice_sender": {"address_window": "oben"}})"}) {
        SCOPED_TRACE(json);
        write_file(file, json);
        settings::Store store(file);
        EXPECT_EQ(billing::load_sender(store), defaults);
    }
}

TEST_F(InvoiceSenderTest, AnIbanThatIsNoneIsRefusedAndNothingIsStored) {
    settings::Store store(file);
    billing::Sender sender;
    sender.firm = "Korvanel GmbH";
    billing::save_sender(store, sender);
    const std::string before = read_file(file);
    for (const char* iban : {"CH93 0076 2011 6238 5295 8", "CH93 0076", "XX00 1234", "   "}) {
        SCOPED_TRACE(iban);
        sender.iban = iban;
        try {
            billing::save_sender(store, sender);
            ADD_FAILURE() << "stored";
        } catch (const std::invalid_argument& refused) {
            EXPECT_NE(std::string(refused.what()).find("IBAN"), std::string::npos);
        }
        EXPECT_EQ(read_file(file), before);
        EXPECT_EQ(billing::load_sender(store).iban, "");
    }
}

} // namespace
