#include "models/Purchase.h"
#include "models/SupportMessage.h"

#include <gtest/gtest.h>

using namespace tavik;
using namespace Qt::StringLiterals;

namespace {

const json::ReadOptions reply {.snakeCaseKeys = true, .readAt = QDateTime(QDate(2026, 5, 1), QTime(12, 0), Qt::UTC)};

SupportMessage message(const char* text)
{
    return json::decode<SupportMessage>(QByteArray(text), reply);
}

} // namespace

TEST(SupportRecords, AMessageNeedsOnlyItsIdAndAbsorbsEverythingElse)
{
    const SupportMessage bare = message(R"({"id":5,"text":7,"created_at":"yesterday"})");
    EXPECT_EQ(bare.text, u""_s);
    EXPECT_EQ(bare.author, u"system"_s);
    EXPECT_EQ(bare.createdAt, reply.readAt);
    EXPECT_TRUE(bare.attachments.isEmpty());
    EXPECT_FALSE(bare.replyTo);
    EXPECT_THROW(message(R"({"text":"no id"})"), json::DecodeError);

    const SupportMessage rich = message(R"({"id":6,"author":"support","agent_name":"Anna",
        "attachments":[{"id":1,"kind":"image","name":"a.png","url":"/a"},{"id":2,"kind":"file","name":"b"}],
        "reply_to":{"id":3,"text_preview":"hi"}})");
    EXPECT_TRUE(rich.attachments.isEmpty()) << "one bad attachment empties the list";
    ASSERT_TRUE(rich.replyTo);
    EXPECT_EQ(rich.replyTo->author, u"support"_s);
    EXPECT_EQ(rich.replyTo->textPreview, u"hi"_s);
    EXPECT_FALSE(message(R"({"id":7,"reply_to":{"author":"user"}})").replyTo);

    EXPECT_THROW(
        json::decode<SupportMessagesResponse>(QByteArray(R"({"success":true,"messages":[{"x":1}],"unread":0})"), reply),
        json::DecodeError);
}

TEST(SupportRecords, AReplyQuotesTextOrAPlaceholder)
{
    SupportMessage video = message(R"({"id":9,"text":"   ","author":"user",
        "attachments":[{"id":1,"kind":"video","name":"v.mp4","url":""}]})");
    EXPECT_EQ(SupportReplyRef::of(video).textPreview, u"[видео]"_s);
    EXPECT_TRUE(SupportReplyRef::of(video).hasAttachments);
    video.attachments.clear();
    EXPECT_EQ(SupportReplyRef::of(video).textPreview, u"[файл]"_s);
    EXPECT_FALSE(SupportReplyRef::of(video).hasAttachments);
    video.text = u"  "_s + QString(200, u'я') + u" "_s;
    EXPECT_EQ(SupportReplyRef::of(video).textPreview, QString(160, u'я'));

    EXPECT_EQ(fromRawValue<SupportPlaceholder>(u"Сообщение удалено"_s), SupportPlaceholder::deleted);
    EXPECT_EQ(fromRawValue<SupportPlaceholder>(u"[фото] "_s), std::nullopt);
    EXPECT_EQ(supportMessageBody(u"hi"_s, 0).keys(), QStringList {u"content"_s});
    EXPECT_EQ(supportMessageBody(u"hi"_s, 4).value(u"reply_to_message_id"_s).toInteger(), 4);
    EXPECT_EQ(mimeType(u"JPG"_s), u"image/jpeg"_s);
    EXPECT_EQ(mimeType(u"zip"_s), std::nullopt);
}

TEST(PurchaseRecords, PricesAreFlexibleNumbersAndPersonalPricesAreAllOrNothing)
{
    struct Case {
        const char* price;
        double expected;
    };
    for (const auto& [price, expected] : {Case {"\"199.50\"", 199.5}, Case {"199", 199}, Case {"\" 199\"", 0},
             Case {"\"199₽\"", 0}, Case {"\"\"", 0}, Case {"\"1e2\"", 100}, Case {"null", 0}}) {
        const QByteArray text = R"({"id":"m","prices":{"RUB":{"price":)" + QByteArray(price) + "}}}";
        EXPECT_EQ(json::decode<PurchasePlan>(text, reply).prices->value(u"RUB"_s).price, expected) << price;
    }
    const auto plan = json::decode<PurchasePlan>(
        QByteArray(R"({"id":"m","days":"30","personal":{"RUB":{"discount":10}},"name_en":5})"), reply);
    EXPECT_EQ(plan.days, std::nullopt);
    EXPECT_EQ(plan.personal, std::nullopt);
    EXPECT_EQ(plan.nameEn, std::nullopt);
    EXPECT_FALSE(plan.prices);
    for (const char* bad : {R"({"id":1})", R"({"id":"m","prices":[]})", R"({"id":"m","prices":{"RUB":5}})"})
        EXPECT_THROW(json::decode<PurchasePlan>(QByteArray(bad), reply), json::DecodeError) << bad;
    EXPECT_THROW(
        json::decode<PurchaseOrderResponse>(QByteArray(R"({"success":true,"free":"no"})"), reply), json::DecodeError);
}

TEST(PurchaseRecords, DescriptionsAmountsAndThePaymentPage)
{
    PurchasePlan plan;
    plan.description = u"Месяц"_s;
    EXPECT_EQ(plan.descriptionText(true), u"Месяц"_s);
    plan.descriptionEn = u""_s;
    EXPECT_EQ(plan.descriptionText(true), std::nullopt);

    PurchaseOrderInfo order;
    order.amountUsd = 5;
    order.currency = u"usd"_s;
    EXPECT_EQ(order.amountInOrderCurrency(), 5);
    order.currency = u"EUR"_s;
    EXPECT_EQ(order.amountInOrderCurrency(), std::nullopt);

    const QString base = u"https://tavik.test/pay/"_s;
    EXPECT_EQ(
        payURL(u" a b?c#d/e \n"_s, base)->toString(QUrl::FullyEncoded), u"https://tavik.test/pay/a%20b%3Fc%23d/e"_s);
    EXPECT_EQ(payURL(u"  \n"_s, base), std::nullopt);
    EXPECT_EQ(pricingPageURL(u"https://tavik.test"_s).toString(), u"https://tavik.test/#pricing"_s);
}
