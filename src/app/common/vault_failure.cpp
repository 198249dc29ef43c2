#include "app/common/vault_failure.h"

#include "platform/platform.h"

namespace app {

QString undecryptable_text(const platform::OsError& error) {
    QString text =
        QStringLiteral("Das Passwort kann auf diesem Windows-Konto nicht entschlüsselt werden.");
    if (error.is_file_not_found()) {
        text += QStringLiteral("\n\n") + QString::fromUtf8(error.what());
    }
    return text;
}

QString undecryptable_team_password(const platform::OsError& error) {
    return undecryptable_text(error) +
           QStringLiteral("\n\nGib das Passwort des Team-Servers in den Einstellungen unter "
                          "„Team“ neu ein.");
}

} // namespace app
