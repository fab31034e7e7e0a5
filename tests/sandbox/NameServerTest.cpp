// The sandbox's resolver on port 53, message by message: what it answers, and what it leaves unanswered.
#include "sandbox/world/NameServer.h"

#include <QtEndian>

#include <gtest/gtest.h>

using namespace tavik::sandbox;
using namespace Qt::StringLiterals;

namespace {

// Builds a DNS query by hand: header, name, type and class. The default header carries the ID beef
// and a count of one question.
QByteArray question(
    const QByteArray& name, quint16 type, const QByteArray& header = QByteArray::fromHex("beef01000001000000000000"))
{
    QByteArray query = header;
    // Each label follows its length in one byte: api.tavik.test becomes 3 api, 5 tavik, 4 test,
    // and the zero after the loop ends the name.
    for (const QByteArray& label : name.split('.'))
        query += char(label.size()) + label;
    query += '\0';
    query += char(type >> 8);
    query += char(type & 0xFF);
    query += QByteArray::fromHex("0001");
    return query;
}

std::optional<QString> known(const QString& name)
{
    // The comparison is exact, so the mixed-case query is answered only if answerQuery() lowers
    // the name first.
    if (name == u"api.tavik.test"_s)
        return u"192.88.99.2"_s;
    return std::nullopt;
}

quint16 at(const QByteArray& reply, qsizetype offset)
{
    // DNS numbers are big-endian. The reply must hold two bytes from the offset on, as nothing
    // here checks it.
    return qFromBigEndian<quint16>(reply.constData() + offset);
}

} // namespace

TEST(NameServer, AnswersKnownNamesAndRefusesTheRest)
{
    struct Case {
        const char* what;
        QByteArray query;
        int code;
        int answers;
    };
    // A known name without an IPv6 address gives code 0 and no answers, unlike an unknown name,
    // which gives code 3.
    for (const auto& [what, query, code, answers] : {
             Case {"an address of a known name", question("api.tavik.test", 1), 0, 1},
             Case {"in any letter case", question("API.Tavik.TEST", 1), 0, 1},
             Case {"an IPv6 address of a known name", question("api.tavik.test", 28), 0, 0},
             Case {"an unknown name", question("nowhere.tavik.test", 1), 3, 0},
             Case {
                 "two questions", question("api.tavik.test", 1, QByteArray::fromHex("beef01000002000000000000")), 1, 0},
             Case {"a label running past the end", QByteArray::fromHex("beef010000010000000000003f6170"), 1, 0},
             Case {"a compression pointer in the question", QByteArray::fromHex("beef01000001000000000000c00c00010001"),
                 1, 0},
         }) {
        SCOPED_TRACE(what);
        const std::optional<QByteArray> reply = answerQuery(query, known);
        ASSERT_TRUE(reply);
        EXPECT_EQ(at(*reply, 0), 0xBEEF);
        EXPECT_EQ(at(*reply, 2) & 0x8000, 0x8000) << "it is an answer";
        EXPECT_EQ(at(*reply, 2) & 0x000F, code);
        EXPECT_EQ(at(*reply, 6), answers);
        // The address ends the reply: c0 58 63 02 is 192.88.99.2.
        if (answers == 1)
            EXPECT_EQ(reply->right(4), QByteArray::fromHex("c0586302"));
    }
}

TEST(NameServer, LeavesAnswersOtherOperationsAndScrapsUnanswered)
{
    QByteArray answer = question("api.tavik.test", 1);
    // The top bit of this byte marks a response, while 0x28 below encodes operation 5, an update.
    // The last message is shorter than the 12-byte header.
    answer[2] = char(0x81);
    QByteArray update = question("api.tavik.test", 1);
    update[2] = char(0x28);
    for (const QByteArray& message : {answer, update, QByteArray::fromHex("beef0100")})
        EXPECT_FALSE(answerQuery(message, known)) << message.toHex().toStdString();
}
