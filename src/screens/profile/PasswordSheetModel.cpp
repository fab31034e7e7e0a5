/*
 * Drives the sheet that sets or changes a password. The three setters share setText, whose changed
 * signal makes the view read the strength, the mismatch and canSave again; these are worked out
 * from the typed texts at each read and stored nowhere. save checks canSave and spawns runSave,
 * which sends the request that fits m_hasPassword, then closes the sheet and calls the presenter
 * back.
 */
#include "screens/profile/PasswordSheetModel.h"

#include "api/APIClient.h"
#include "base/Localization.h"
#include "base/Text.h"
#include "screens/profile/SheetOutcome.h"

#include <QRegularExpression>

namespace tavik {

using namespace Qt::StringLiterals;

namespace {
constexpr int minimumLength = 8;
constexpr int strongLength = 12;
} // namespace

PasswordSheetModel::PasswordSheetModel(APIClient& api, std::function<void()> onComplete, QObject* parent)
    : QObject(parent)
    , m_api(api)
    , m_onComplete(std::move(onComplete))
{
}

PasswordSheetModel::~PasswordSheetModel() = default;

QString PasswordSheetModel::titleText() const
{
    return localized(m_hasPassword ? "profile.change_password" : "profile.set_password");
}

// field is one of the model's own members, passed by reference. Equal text gives no signal, so a
// two-way binding in the view that writes the same value back does not go round in circles.
void PasswordSheetModel::setText(QString& field, const QString& text)
{
    if (text == field)
        return;
    field = text;
    Q_EMIT changed();
}

void PasswordSheetModel::setCurrentPassword(const QString& password)
{
    setText(m_currentPassword, password);
}

void PasswordSheetModel::setNewPassword(const QString& password)
{
    setText(m_newPassword, password);
}

void PasswordSheetModel::setConfirmPassword(const QString& password)
{
    setText(m_confirmPassword, password);
}

int PasswordSheetModel::strengthScore() const
{
    if (m_newPassword.isEmpty())
        return 0;
    // Static, so the patterns are built once and not at every keystroke.
    static const QRegularExpression capital(u"[A-Z]"_s);
    static const QRegularExpression digitOrSymbol(u"[0-9!@#$%^&*]"_s);
    const qsizetype length = text::characterCount(m_newPassword);
    // One point for each test met. "password" scores 1 for its length; "Secret12" scores 3, for
    // eight characters, the capital and a digit; "Password2024" has twelve characters and scores
    // 4. The score is advice: canSave does not look at it.
    return int(length >= minimumLength) + int(length >= strongLength) + int(m_newPassword.contains(capital))
        + int(m_newPassword.contains(digitOrSymbol));
}

QString PasswordSheetModel::strengthText() const
{
    switch (strengthScore()) {
    case 2:
        return localized("password.strength.fair");
    case 3:
        return localized("password.strength.good");
    case 4:
        return localized("password.strength.strong");
    // Scores 0 and 1, so an empty field reads as weak too.
    default:
        return localized("password.strength.weak");
    }
}

QString PasswordSheetModel::strengthTone() const
{
    const int score = strengthScore();
    if (score >= 4)
        return u"positive"_s;
    return score >= 2 ? u"pending"_s : u"critical"_s;
}

bool PasswordSheetModel::showsMismatch() const
{
    // Nothing is shown until the confirmation has text. Both sides are composed first, since an
    // "é" may be typed as one code point or as "e" with a combining accent, and the two must count
    // as equal.
    return !m_confirmPassword.isEmpty()
        && m_confirmPassword.normalized(QString::NormalizationForm_C)
        != m_newPassword.normalized(QString::NormalizationForm_C);
}

bool PasswordSheetModel::canSave() const
{
    // The length test also rules out two empty fields, which would otherwise match each other. The
    // comparison is the one showsMismatch uses, so the warning and the button agree.
    return text::characterCount(m_newPassword) >= minimumLength
        && m_newPassword.normalized(QString::NormalizationForm_C)
        == m_confirmPassword.normalized(QString::NormalizationForm_C)
        && (!m_hasPassword || !m_currentPassword.isEmpty());
}

void PasswordSheetModel::open(bool hasPassword)
{
    m_hasPassword = hasPassword;
    m_currentPassword.clear();
    m_newPassword.clear();
    m_confirmPassword.clear();
    m_errorMessage.clear();
    m_shown = true;
    Q_EMIT changed();
    Q_EMIT shownChanged();
}

void PasswordSheetModel::close()
{
    if (m_isLoading || !m_shown)
        return;
    m_shown = false;
    // Typed passwords do not outlive the sheet.
    m_currentPassword.clear();
    m_newPassword.clear();
    m_confirmPassword.clear();
    Q_EMIT changed();
    Q_EMIT shownChanged();
}

void PasswordSheetModel::save()
{
    if (m_isLoading || !canSave())
        return;
    m_tasks.spawn(u"password"_s, [this](std::stop_token stop) { return runSave(std::move(stop)); });
}

void PasswordSheetModel::setLoading(bool loading)
{
    m_isLoading = loading;
    Q_EMIT changed();
}

Task<> PasswordSheetModel::runSave(std::stop_token stop)
{
    const QString chosen = m_newPassword;
    const bool saved = co_await sheet::send(
        m_hasPassword ? m_api.changePassword(m_currentPassword, chosen, stop) : m_api.setPassword(chosen, stop),
        m_errorMessage, [this](bool loading) { setLoading(loading); });
    if (!saved)
        co_return;
    // close does nothing while m_isLoading is set, so the loading flag has to be down again by
    // this point for the sheet to go and the typed passwords to be cleared.
    close();
    if (m_onComplete)
        m_onComplete();
}

} // namespace tavik
