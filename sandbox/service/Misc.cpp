/*
 * Serves the small client endpoints and keeps two pieces of state: the release on offer and the
 * ended sessions of each account. The version check and the download both read the release, so
 * what one announces and the other serves change together. Session ends add to the list that the
 * statistics later sum up by day, and to the byte totals on the account. Times come from the
 * injected clock, which with the catalogue must outlive this object.
 */
#include "sandbox/service/Misc.h"

#include <QJsonArray>

#include <cmath>

namespace tavik::sandbox {

using namespace Qt::StringLiterals;

namespace {
constexpr double mebibyte = 1024.0 * 1024.0;
}

Misc::Misc(Clock& clock, const Catalogue& catalogue)
    : m_clock(clock)
    , m_catalogue(catalogue)
{
}

// Goes back to the default release, build 1 without a package, so downloads answer 404 again. The
// byte totals that sessionEnd added to accounts are not touched here.
void Misc::reset()
{
    m_release = {};
    m_sessions.clear();
}

void Misc::addRoutes(Router& router)
{
    // Acknowledges a report without reading or storing it.
    const auto ok = [](Call&) { return okReply(); };
    router.add({"GET", u"/app-config"_s, Access::open, [this](Call& call) { return appConfig(call); }});
    router.add({"GET", u"/version/check"_s, Access::open, [this](Call& call) { return versionCheck(call); }});
    router.add({"GET", u"/downloads/{}"_s, Access::open, [this](Call& call) { return download(call); }});
    router.add({"POST", u"/user/push-token"_s, Access::account, [this](Call& call) { return pushToken(call); }});
    router.add({"POST", u"/smart/report"_s, Access::account, ok});
    router.add({"POST", u"/user/network/observe"_s, Access::account, ok});
    router.add({"POST", u"/sessions/end"_s, Access::account, [this](Call& call) { return sessionEnd(call); }});
    router.add({"GET", u"/user/network/whoami"_s, Access::account, [this](Call& call) { return whoami(call); }});
    router.add({"GET", u"/user/stats"_s, Access::account, [this](Call& call) { return stats(call); }});
}

Reply Misc::appConfig(Call&)
{
    return okReply({
        {u"features"_s,
            QJsonObject {{u"apple_external_purchase_links_enabled"_s, true}, {u"support_chat_enabled"_s, true}}},
        {u"probe"_s,
            QJsonObject {{u"whitelisted_host"_s, u"probe.tavik.test"_s}, {u"neutral_host"_s, u"tavik.test"_s}}},
    });
}

Reply Misc::versionCheck(Call& call)
{
    const QString version = call.query.queryItemValue(u"version"_s).left(32);
    // A missing or malformed build parses as 0, which would look older than the release; known
    // keeps such a caller from being told to update. With release build 5, build=4 is behind,
    // while build=5 and no build at all are not.
    bool known = false;
    const qint64 build = call.query.queryItemValue(u"build"_s).toLongLong(&known);
    const bool behind = known && build < m_release.build;
    QJsonObject payload {
        {u"update_required"_s, behind && m_release.required},
        {u"update_available"_s, behind},
        {u"current_version"_s, version},
        {u"latest_version"_s, m_release.version},
        {u"build"_s, m_release.build},
    };
    if (behind) {
        payload.insert(u"message"_s,
            call.say(
                {u"Version %1 is available"_s.arg(m_release.version), u"Доступна версия %1"_s.arg(m_release.version)}));
        if (!m_release.downloadUrl.isEmpty())
            payload.insert(u"download_url"_s, m_release.downloadUrl);
        if (!m_release.notes.isEmpty())
            payload.insert(u"notes"_s, m_release.notes);
        if (!m_release.sha256.isEmpty())
            payload.insert(u"sha256"_s, m_release.sha256);
        if (m_release.size > 0)
            payload.insert(u"size"_s, m_release.size);
    }
    return okReply(payload);
}

Reply Misc::download(Call& call)
{
    // An empty packageName means no package is set; testing it first keeps an empty file name from
    // matching it.
    if (m_release.packageName.isEmpty() || call.params.at(0) != m_release.packageName)
        return errorReply(404, u"NOT_FOUND"_s, call.say({u"File not found"_s, u"Файл не найден"_s}));
    return textReply(200, m_release.package, "application/octet-stream");
}

Reply Misc::pushToken(Call& call)
{
    // Both values are read with their length limits and then dropped; no token is kept.
    call.body.requiredText(u"token"_s, 512);
    call.body.text(u"platform"_s, 16);
    return okReply();
}

QJsonObject Misc::sessionJson(const Session& session) const
{
    return {
        {u"id"_s, session.id},
        {u"ended_at"_s, apiDate(session.endedAt)},
        {u"data_uploaded_mb"_s, session.uploadedMb},
        {u"data_downloaded_mb"_s, session.downloadedMb},
        {u"data_total_mb"_s, session.uploadedMb + session.downloadedMb},
    };
}

Reply Misc::sessionEnd(Call& call)
{
    const std::optional<qint64> id = call.body.integer(u"session_id"_s);
    // id is dereferenced further down, so this relies on reject not returning.
    if (!id || *id <= 0)
        reject(400, u"VALIDATION_ERROR"_s, {u"The field session_id is required"_s, u"Поле session_id обязательно"_s},
            u"session_id"_s);
    const double up = call.body.number(u"data_uploaded_mb"_s).value_or(0);
    const double down = call.body.number(u"data_downloaded_mb"_s).value_or(0);
    // The upper bound also keeps the conversion to bytes within qint64: 1.0e7 MB is about 1.05e13
    // bytes.
    if (up < 0 || down < 0 || up > 1.0e7 || down > 1.0e7)
        reject(400, u"VALIDATION_ERROR"_s,
            {u"The traffic volume is out of range"_s, u"Объём трафика вне допустимых границ"_s});
    // Creates an empty list at an account's first report. It is a reference, so the append below
    // changes the stored list.
    QList<Session>& sessions = m_sessions[call.account->id];
    // A session end sent again (the client repeats undelivered ones) is the same end, not more traffic.
    for (const Session& session : sessions)
        if (session.id == *id)
            return okReply({{u"session"_s, sessionJson(session)}});
    sessions.append({*id, m_clock.now(), up, down});
    // Must stay after the search for a repeated id, or a resent report would be counted twice. A
    // megabyte is 1024 * 1024 bytes here, so 1.5 adds 1572864.
    call.account->uploadedBytes += qint64(std::llround(up * mebibyte));
    call.account->downloadedBytes += qint64(std::llround(down * mebibyte));
    return okReply({{u"session"_s, sessionJson(sessions.last())}});
}

Reply Misc::whoami(Call& call)
{
    QJsonObject payload {{u"country"_s, u"RU"_s}};
    if (call.query.queryItemValue(u"network_type"_s) == u"cellular"_s)
        payload.insert(u"carrier"_s, Catalogue::carrier());
    return okReply(payload);
}

Reply Misc::stats(Call& call)
{
    const QString period = call.query.queryItemValue(u"period"_s);
    // 0 marks a period that isn't known and is rejected below.
    const int days = period == u"day"_s ? 1 : period == u"week"_s ? 7 : period == u"month"_s ? 30 : 0;
    if (days == 0)
        reject(400, u"VALIDATION_ERROR"_s, {u"Unknown period"_s, u"Неизвестный период"_s}, u"period"_s);
    const QDate today = m_clock.now().toUTC().date();
    QJsonArray byDay;
    qint64 total = 0;
    qint64 count = 0;
    // Runs from the oldest day to today, so "week" goes from six days ago to now. Days without
    // sessions get an entry with zeros, and days are cut at midnight UTC by each session's end.
    for (int back = days - 1; back >= 0; --back) {
        const QDate day = today.addDays(-back);
        double megabytes = 0;
        qint64 sessions = 0;
        for (const Session& session : m_sessions[call.account->id])
            if (session.endedAt.toUTC().date() == day) {
                megabytes += session.uploadedMb + session.downloadedMb;
                ++sessions;
            }
        byDay.append(QJsonObject {{u"date"_s, day.toString(Qt::ISODate)},
            {u"data_mb"_s, qint64(std::llround(megabytes))}, {u"sessions"_s, sessions}});
        // Adds the rounded figure of the day, so that the total equals the sum of the days sent.
        // Three days of 0.4 MB give 0, not 1.
        total += qint64(std::llround(megabytes));
        count += sessions;
    }
    // Sessions don't record their server, so all traffic is put under the first one in the
    // catalogue, with its English name.
    const QJsonArray byServer {
        QJsonObject {{u"server_name"_s, m_catalogue.displayName(m_catalogue.servers().first(), false)},
            {u"data_mb"_s, total}, {u"sessions"_s, count}}};
    return okReply({{u"stats"_s,
        QJsonObject {
            {u"period"_s, period},
            {u"total_data_mb"_s, total},
            {u"sessions_count"_s, count},
            {u"data_by_day"_s, byDay},
            {u"data_by_server"_s, count > 0 ? byServer : QJsonArray()},
        }}});
}

} // namespace tavik::sandbox
