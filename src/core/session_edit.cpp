#include "core/session_edit.h"

#include "core/db/sessions.h"
#include "core/text.h"

#include <algorithm>
#include <cstdint>
#include <utility>

namespace session_edit {

namespace {
constexpr std::int64_t MINUTE = 60;

std::int64_t minute_of(time_stamp::Moment moment) {
    return moment >= 0 ? moment / MINUTE : (moment - (MINUTE - 1)) / MINUTE;
}
} // namespace

std::string typed_text(const time_stamp::Stamp& stamp) {
    return stamp.date_text() + " " + stamp.time_text();
}

Reading read_time(std::string_view typed, time_stamp::Moment not_before) {
    const std::string_view entry = text::trimmed(typed);
    if (entry.empty()) {
        return {std::nullopt, "Bitte die Zeit als " + std::string(TYPED_FORM) + " eingeben."};
    }
    // DD.MM.YYYY HH:MM, rewritten as the stored YYYY-MM-DDTHH:MM that the stamp reads.
    constexpr std::size_t LENGTH = 16;
    if (entry.size() == LENGTH && entry[2] == '.' && entry[5] == '.' && entry[10] == ' ' &&
        entry[13] == ':') {
        const std::string stored =
            std::string(entry.substr(6, 4)) + "-" + std::string(entry.substr(3, 2)) + "-" +
            std::string(entry.substr(0, 2)) + "T" + std::string(entry.substr(11, 5));
        if (std::optional<time_stamp::Stamp> stamp =
                time_stamp::Stamp::read_after(stored, not_before)) {
            return {stamp, {}};
        }
    }
    return {std::nullopt, "„" + std::string(entry) + "“ ist keine gültige Zeit. Bitte als " +
                              std::string(TYPED_FORM) + " eingeben."};
}

std::string end_problem(const time_stamp::Stamp& started, const time_stamp::Stamp& ended,
                        time_stamp::Moment now) {
    if (minute_of(ended.moment()) <= minute_of(started.moment())) {
        return "Das Ende (" + typed_text(ended) + ") muss nach dem Start (" + typed_text(started) +
               ") liegen.";
    }
    if (minute_of(ended.moment()) > minute_of(now)) {
        return "Das Ende (" + typed_text(ended) + ") liegt in der Zukunft.";
    }
    return {};
}

Reading read_end(std::string_view typed, const std::optional<time_stamp::Stamp>& started,
                 time_stamp::Moment now) {
    Reading end = read_time(typed, started ? started->moment() : now);
    if (!end.stamp) {
        return end;
    }
    if (minute_of(end.stamp->moment()) > minute_of(now)) {
        return {std::nullopt, "Das Ende (" + typed_text(*end.stamp) + ") liegt in der Zukunft."};
    }
    // A start that cannot be read is passed by any end.
    if (!started) {
        return end;
    }
    if (minute_of(end.stamp->moment()) < minute_of(started->moment())) {
        return {std::nullopt, "Das Ende (" + typed_text(*end.stamp) +
                                  ") darf nicht vor dem Start (" + typed_text(*started) +
                                  ") liegen."};
    }
    // An end in the start's own minute: the session ended as it began.
    if (end.stamp->moment() < started->moment()) {
        end.stamp = started;
    }
    return end;
}

time_stamp::Stamp typed_end_from(const time_stamp::Stamp& started,
                                 const time_stamp::Stamp& proposed) {
    const std::int64_t minute = minute_of(proposed.moment());
    if (minute <= minute_of(started.moment())) {
        return started;
    }
    return time_stamp::Stamp::at(minute * MINUTE);
}

std::string why_locked(const db::Session& session, bool running) {
    if (session.invoiced_at) {
        return db::SessionInvoiced().what();
    }
    if (running) {
        return "Die Sitzung läuft noch: Start und Ende lassen sich erst ändern und die Sitzung "
               "erst löschen, wenn sie beendet ist. Die Notiz kannst du schon jetzt bearbeiten.";
    }
    return {};
}

} // namespace session_edit
