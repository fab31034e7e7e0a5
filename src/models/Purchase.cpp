#include "models/Purchase.h"

#include "base/Text.h"

#include <cerrno>
#include <clocale>
#include <cmath>
#include <cstdlib>

namespace tavik {

using namespace Qt::StringLiterals;

namespace {

// strtod in the C locale, consuming the whole text.
std::optional<double> cLocaleNumber(const QString& text)
{
    if (text.isEmpty() || text.front().isSpace())
        return std::nullopt;
    const QByteArray bytes = text.toUtf8();
    static locale_t cLocale = newlocale(LC_NUMERIC_MASK, "C", nullptr);
    char* end = nullptr;
    const double value = strtod_l(bytes.constData(), &end, cLocale);
    if (end != bytes.constData() + bytes.size())
        return std::nullopt;
    return value;
}

} // namespace

std::optional<double> FlexibleNumber::read(const json::Slot& slot)
{
    if (slot.missing())
        return std::nullopt;
    if (slot.value->isDouble())
        return slot.value->toDouble();
    if (slot.value->isString())
        return cLocaleNumber(slot.value->toString());
    return std::nullopt;
}

double PurchasePersonalPrice::RequiredPrice::read(const json::Slot& slot)
{
    if (auto price = FlexibleNumber::read(slot))
        return *price;
    slot.fail(json::DecodeError::Kind::dataCorrupted, u"personal price is missing"_s);
}

std::optional<QString> PurchasePlan::descriptionText(bool english) const
{
    const std::optional<QString>& chosen = english && descriptionEn ? descriptionEn : description;
    if (!chosen || chosen->isEmpty())
        return std::nullopt;
    return chosen;
}

std::optional<double> PurchaseOrderInfo::amountInOrderCurrency() const
{
    if (!currency)
        return std::nullopt;
    const QString code = currency->toUpper();
    if (code == u"USD"_s)
        return amountUsd;
    if (code == u"KZT"_s)
        return amountKzt;
    if (code == u"RUB"_s)
        return amountRub;
    return std::nullopt;
}

std::optional<QUrl> payURL(const QString& orderToken, const QString& paymentPageBase)
{
    const QString token = text::trimmed(orderToken);
    if (token.isEmpty())
        return std::nullopt;
    // What a URL path allows stays; everything else is percent-encoded.
    const QByteArray encoded = QUrl::toPercentEncoding(token, "-._~!$&'()*+,;=:/@");
    QUrl url(paymentPageBase + QString::fromLatin1(encoded), QUrl::StrictMode);
    if (!url.isValid())
        return std::nullopt;
    return url;
}

QUrl pricingPageURL(const QString& siteBase)
{
    return QUrl(siteBase + u"/#pricing"_s);
}

} // namespace tavik
