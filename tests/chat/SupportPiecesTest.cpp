// The pieces under the chat: the rows that report changes rather than resets, the text's Markdown, pictures and
// their bounds, the attachments' caches and file names, the swipe, work off the main thread, and the log viewer.
#include "ChatFixture.h"
#include "base/Localization.h"
#include "design/Motion.h"
#include "screens/support/ImageCoding.h"
#include "screens/support/OffThread.h"
#include "screens/support/SupportMarkdown.h"
#include "screens/support/SupportSwipe.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QSignalSpy>
#include <QThread>

#include <gtest/gtest.h>

using namespace tavik;
using namespace tavik::test;
using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

// Drives the chat's small parts mostly through tables of cases, each naming an input and the exact
// result expected. The row tests feed whole lists to apply and watch the model's signals from
// outside, as a view would. Picture work goes through offThread and is waited for with run, so a
// check sees only a finished result. The file and log tests stand on ChatSurroundings, whose
// store, service, dialogs and folders they share within one test. Spies and mirrors have to be
// attached before the action they watch, since they know nothing of earlier signals.
QByteArray encoded(const QImage& image, const char* format)
{
    QByteArray bytes;
    // The buffer writes straight into bytes, so the array holds the encoded file once save
    // returns.
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

// Makes a row written by the user. The defaults let a test name only what it is about; a negative
// id, as in the pending row below, marks one the service has not numbered.
SupportMessageRows::Row row(qint64 id, const QString& text = u"text"_s, bool pending = false)
{
    SupportMessageRows::Row made;
    made.message.id = id;
    made.message.text = text;
    made.message.author = u"user"_s;
    made.isPending = pending;
    return made;
}

// Counts begin at construction, so each block makes a new set and sees only the signals of its own
// apply.
struct RowsSignals {
    explicit RowsSignals(SupportMessageRows& rows)
        : inserted(&rows, &QAbstractItemModel::rowsInserted)
        , removed(&rows, &QAbstractItemModel::rowsRemoved)
        , moved(&rows, &QAbstractItemModel::rowsMoved)
        , changed(&rows, &QAbstractItemModel::dataChanged)
        , reset(&rows, &QAbstractItemModel::modelReset)
    {
    }
    // Adds up the four step-by-step signals; a reset is counted apart, in its own spy.
    int total() const { return int(inserted.count() + removed.count() + moved.count() + changed.count()); }
    QSignalSpy inserted, removed, moved, changed, reset;
};

TEST(SupportRows, TakeANewListAsTheChangesThatMakeIt)
{
    // Both callbacks answer no for each id, so what the rows show follows from the lists alone.
    SupportMessageRows rows({[](qint64) { return false; }, [](qint64) { return false; }});
    QList<SupportMessageRows::Row> list;
    // Ids 1 to 5000 take rows 0 to 4999, which puts the pending message at row 5000.
    for (qint64 id = 1; id <= 5000; ++id)
        list.append(row(id));
    list.append(row(-1, u"pending"_s, true));
    rows.apply(list);
    ASSERT_EQ(rows.count(), 5001);

    {
        // A poll that changes nothing reports nothing.
        RowsSignals seen(rows);
        // The answer of apply tells whether anything changed; the same list again gives false.
        EXPECT_FALSE(rows.apply(list));
        EXPECT_EQ(seen.total(), 0);
    }
    {
        // The service confirms the pending message and a reply arrives: the local row goes, two come at the end.
        RowsSignals seen(rows);
        list.removeLast();
        list.append(row(5001, u"pending"_s));
        list.append(row(5002, u"answer"_s));
        rows.apply(list);
        EXPECT_EQ(seen.reset.count(), 0);
        EXPECT_EQ(seen.removed.count(), 1);
        ASSERT_EQ(seen.inserted.count(), 1);
        // With the pending row gone, rows 0 to 4999 remain, so the two new messages take 5000 and
        // 5001. They have to arrive as one range, since arguments 1 and 2 of the signal are its
        // first and last row.
        EXPECT_EQ(seen.inserted.first().at(1).toInt(), 5000);
        EXPECT_EQ(seen.inserted.first().at(2).toInt(), 5001);
        EXPECT_EQ(seen.changed.count(), 0);
    }
    {
        // An edited message changes its own row only; a message that moves up moves.
        RowsSignals seen(rows);
        list[10].message.text = u"edited"_s;
        // Id 4001 goes from index 4000 to index 2, and the 3998 rows between, the edited one among
        // them, slide down by one. Those must not be reported as moves of their own: one move and
        // one change describe it all.
        list.move(4000, 2);
        rows.apply(list);
        EXPECT_EQ(seen.changed.count(), 1);
        EXPECT_EQ(seen.moved.count(), 1);
        EXPECT_EQ(seen.reset.count(), 0);
    }
    // The counts above say how much was reported, not that it was right, so the final order is
    // compared id by id.
    QList<qint64> shown;
    for (int i = 0; i < rows.count(); ++i)
        shown.append(rows.at(i).message.id);
    QList<qint64> wanted;
    for (const auto& each : list)
        wanted.append(each.message.id);
    EXPECT_EQ(shown, wanted);
}

// What a view knows of the rows: a copy kept up to date only by the signals, checked against the rows themselves.
struct RowsMirror {
    // The lambdas hold this and have no context object, so the rows must not change once the
    // mirror is gone. The copy starts empty, and so has to be attached before the first apply.
    explicit RowsMirror(SupportMessageRows& rows)
        : rows(rows)
    {
        QObject::connect(&rows, &QAbstractItemModel::rowsInserted, [this](const QModelIndex&, int first, int last) {
            // The signal comes after the rows are in place, so they can be read at once. Going
            // upwards keeps each index valid for the insert.
            for (int i = first; i <= last; ++i)
                shown.insert(i, read(i));
        });
        QObject::connect(&rows, &QAbstractItemModel::rowsRemoved,
            [this](const QModelIndex&, int first, int last) { shown.remove(first, last - first + 1); });
        QObject::connect(&rows, &QAbstractItemModel::rowsMoved,
            [this](const QModelIndex&, int first, int last, const QModelIndex&, int to) {
                const QStringList taken = shown.mid(first, last - first + 1);
                shown.remove(first, last - first + 1);
                // Qt gives the target as an index from before the move. When a block moves down,
                // taking it out first shifts that index by the block's size: in a, b, c, d, moving
                // row 0 to 3 inserts at 2 and gives b, c, a, d.
                const int at = to > first ? to - int(taken.size()) : to;
                for (int k = 0; k < taken.size(); ++k)
                    shown.insert(at + k, taken[k]);
            });
        QObject::connect(
            &rows, &QAbstractItemModel::dataChanged, [this](const QModelIndex& from, const QModelIndex& to) {
                // Both ends of the range belong to it, hence the comparison with "less or equal".
                for (int i = from.row(); i <= to.row(); ++i)
                    shown[i] = read(i);
            });
        QObject::connect(&rows, &QAbstractItemModel::modelReset, [this] { ++resets; });
    }
    // Reads through data and its roles, the way a view does, and joins id and text into one string
    // such as "3:3b", so that a stale text shows up as well as a wrong place.
    QString read(int i) const
    {
        const QModelIndex at = rows.index(i);
        return rows.data(at, SupportMessageRows::MessageIdRole).toString() + u':'
            + rows.data(at, SupportMessageRows::PlainTextRole).toString();
    }
    // The rows as they stand now, to be held against the copy that the signals built.
    QStringList now() const
    {
        QStringList list;
        for (int i = 0; i < rows.count(); ++i)
            list.append(read(i));
        return list;
    }
    SupportMessageRows& rows;
    QStringList shown;
    int resets = 0;
};

// A repeated id yields one row with the text and the place of its last copy. For 2, 1, 3, 2b the
// first 2 is dropped, which leaves 1, 3, 2b.
TEST(SupportRows, TakeAnyListOneRowAnIdTheLastCopyCounting)
{
    // Each step is a reply as the service might send it, "3b" a second copy of 3 with other text.
    struct Case {
        const char* what;
        QStringList reply;
        QStringList shown;
    };
    // The steps run in order on one model, so each also tests the change from the list before it.
    // "Reversed", for example, starts from 1, 3, 2b and is all moves; another order of steps would
    // test other changes.
    const QList<Case> steps {
        {"one", {u"1"_s}, {u"1:1"_s}},
        {"the same id twice", {u"1"_s, u"1"_s}, {u"1:1"_s}},
        {"a copy at each end", {u"2"_s, u"1"_s, u"3"_s, u"2b"_s}, {u"1:1"_s, u"3:3"_s, u"2:2b"_s}},
        {"reversed", {u"2b"_s, u"3"_s, u"1"_s}, {u"2:2b"_s, u"3:3"_s, u"1:1"_s}},
        {"copies among new ones", {u"4"_s, u"3"_s, u"4b"_s, u"5"_s, u"3b"_s, u"5"_s}, {u"4:4b"_s, u"3:3b"_s, u"5:5"_s}},
        {"some gone, one back", {u"1"_s, u"3b"_s}, {u"1:1"_s, u"3:3b"_s}},
        {"empty", {}, {}},
        {"after empty", {u"6"_s, u"6"_s, u"6"_s}, {u"6:6"_s}},
    };
    SupportMessageRows rows({[](qint64) { return false; }, [](qint64) { return false; }});
    RowsMirror mirror(rows);
    for (const auto& [what, reply, shown] : steps) {
        QList<SupportMessageRows::Row> list;
        // The first character is the id and the whole string is the text, so "3b" is id 3 with the
        // text "3b". This holds for ids of one digit only.
        for (const QString& each : reply)
            list.append(row(each.left(1).toLongLong(), each));
        rows.apply(list);
        EXPECT_EQ(mirror.now(), shown) << what;
        EXPECT_EQ(mirror.shown, shown) << what << ": the signals tell a different story";
        EXPECT_EQ(rows.count(), shown.size()) << what;
    }
    // The mirror does not reload on a reset, it only counts it, so this covers all steps at once.
    EXPECT_EQ(mirror.resets, 0);
}

TEST(SupportRows, ShowQuotesWithTheirPlaceholdersTranslated)
{
    // A placeholder is translated only when the preview equals it exactly: with a space after it,
    // the same word is shown as it came. The deleted message is the one case set in italics.
    struct Case {
        QString preview;
        QString shown;
        bool italic;
    };
    for (const auto& [preview, shown, italic] : {
             Case {u"[фото]"_s, localized("support.reply.photo"), false},
             Case {u"Сообщение удалено"_s, localized("support.reply.deleted"), true},
             Case {u"[фото] "_s, u"[фото] "_s, false},
             Case {u"Обычный текст"_s, u"Обычный текст"_s, false},
         }) {
        SupportMessageRows rows({[](qint64) { return false; }, [](qint64) { return false; }});
        SupportMessageRows::Row quoted = row(7, u"ответ"_s);
        quoted.message.author = u"User"_s;
        quoted.message.replyTo = SupportReplyRef {3, u"support"_s, preview, false};
        // The list holds this row alone, so the quote is drawn from the reference the message
        // carries and needs no quoted row beside it.
        rows.apply({quoted});
        const QModelIndex at = rows.index(0);
        EXPECT_EQ(rows.data(at, SupportMessageRows::QuotePreviewRole).toString(), shown);
        EXPECT_EQ(rows.data(at, SupportMessageRows::QuoteItalicRole).toBool(), italic);
        // Only the exact lower-case "user" is the user's own side.
        EXPECT_FALSE(rows.data(at, SupportMessageRows::IsMineRole).toBool());
    }
}

// Only inline marks become tags. Headings, lists and quotes keep their signs as text, HTML is
// escaped, and a picture shrinks to its caption, so that a message cannot make the view fetch an
// address.
TEST(SupportText, RendersInlineMarkdownAndNothingElse)
{
    struct Case {
        QString text;
        QString markup;
    };
    // In a run of spaces the first stays and the others become non-breaking, as HTML would fold
    // them into one: three spaces give one plain and two "&nbsp;". A line break becomes "<br>", so
    // an empty line gives two.
    for (const auto& [text, markup] : {
             Case {u"**важно** и `код`"_s, u"<b>важно</b> и <code>код</code>"_s},
             Case {u"# не заголовок"_s, u"# не заголовок"_s},
             Case {u"- не список\n1. и не этот"_s, u"- не список<br>1. и не этот"_s},
             Case {u"> не цитата"_s, u"&gt; не цитата"_s},
             Case {u"a   b\n\nc"_s, u"a &nbsp;&nbsp;b<br><br>c"_s},
             Case {u"[сайт](https://tavik.test/x?a=1&b=\"2\")"_s,
                 u"<a href=\"https://tavik.test/x?a=1&amp;b=&quot;2&quot;\">сайт</a>"_s},
             Case {u"<img src=\"https://evil.test/p.png\"><b>x</b>"_s,
                 u"&lt;img src=&quot;https://evil.test/p.png&quot;&gt;&lt;b&gt;x&lt;/b&gt;"_s},
             Case {u"![снимок](https://evil.test/p.png)"_s, u"снимок"_s},
             Case {u"[a]: https://tavik.test"_s, u"[a]: https://tavik.test"_s},
         }) {
        EXPECT_EQ(supportMessageMarkup(text), markup) << text.toStdString();
    }
}

// Decoding and shrinking belong to the workers; a debug build stops where the window's thread does them.
std::optional<QImage> decoded(const QByteArray& bytes)
{
    // The bytes are captured by value, so the worker has its own hold on them whatever the caller
    // does.
    return run(offThread<std::optional<QImage>>([bytes] { return decodeImage(bytes); }));
}

// Takes the same way as decoded. The result is empty for a null image, as the end of the next test
// shows.
std::optional<QByteArray> shrunk(const QImage& image, qint64 maxBytes)
{
    return run(offThread<std::optional<QByteArray>>([image, maxBytes] { return downscaledJPEG(image, maxBytes); }));
}

TEST(SupportPictures, DecodeWithinBoundsAndShrinkToTheBudget)
{
    EXPECT_FALSE(decoded("not a picture").has_value());
    // Half of a real PNG still begins like a picture, so decoding has to fail on the missing part
    // and not hand back a half-filled image.
    QByteArray damaged = encoded(QImage(64, 64, QImage::Format_RGB32), "PNG");
    damaged.truncate(damaged.size() / 2);
    EXPECT_FALSE(decoded(damaged).has_value());
    // A small file that claims a vast picture is not decoded.
    QImage wide(maxImageSide + 1, 1, QImage::Format_Mono);
    // A new QImage has undefined pixels. One colour over a single row of one-bit pixels keeps the
    // file tiny, although its side is one past the limit.
    wide.fill(0);
    EXPECT_FALSE(decoded(encoded(wide, "PNG")).has_value());

    // Large pictures are read small, in formats that can read scaled and in one that cannot; small ones as they are.
    struct Case {
        QSize size;
        const char* format;
        QSize shown;
    };
    // The longer side comes down to 2048 and the other follows: 4000 * 2048 / 6000 is 1365.33, so
    // 1365. The case with maxImageSide itself shows that the limit is still allowed, and 64
    // becoming 16 that the ratio holds there too.
    for (const auto& [size, format, shown] : {Case {{6000, 4000}, "JPEG", {2048, 1365}},
             Case {{4000, 6000}, "PNG", {1365, 2048}}, Case {{6000, 4000}, "BMP", {2048, 1365}},
             Case {{maxImageSide, 64}, "PNG", {2048, 16}}, Case {{1600, 1200}, "JPEG", {1600, 1200}}}) {
        QImage picture(size, QImage::Format_RGB32);
        picture.fill(Qt::darkCyan);
        const std::optional<QImage> image = decoded(encoded(picture, format));
        ASSERT_TRUE(image.has_value()) << format;
        EXPECT_EQ(image->size(), shown) << format;
        // JPEG and scaling may shift a colour slightly, so sixteenths are compared: the green of
        // dark cyan is 128, which gives 8, and values from 128 to 143 pass.
        EXPECT_EQ(
            image->pixelColor(image->width() / 2, image->height() / 2).green() / 16, QColor(Qt::darkCyan).green() / 16)
            << format;
    }

    QImage photo(4000, 3000, QImage::Format_RGB32);
    // The colours change from pixel to pixel, so the picture compresses badly; a plain area would
    // be small at any size.
    for (int y = 0; y < photo.height(); ++y)
        for (int x = 0; x < photo.width(); ++x)
            photo.setPixel(x, y, qRgb((x * 7) % 256, (y * 13) % 256, (x ^ y) % 256));
    const std::optional<QByteArray> jpeg = shrunk(photo, 774'144);
    ASSERT_TRUE(jpeg.has_value());
    const QImage smaller = QImage::fromData(*jpeg);
    EXPECT_LE(std::max(smaller.width(), smaller.height()), 1600);
    // Checks the ratio of 4 to 3 in whole numbers: 1600 by 1200 gives 4800 on both sides.
    EXPECT_EQ(smaller.width() * 3, smaller.height() * 4);

    QImage small(100, 100, QImage::Format_ARGB32);
    small.fill(Qt::transparent);
    // One byte can never be enough, and still a picture of full size comes back: the budget is a
    // goal for the coder and not a reason to return nothing.
    const QImage kept = QImage::fromData(shrunk(small, 1).value());
    EXPECT_EQ(kept.size(), QSize(100, 100));
    // Transparent parts are drawn on white.
    EXPECT_GT(qGray(kept.pixel(50, 50)), 240);
    EXPECT_FALSE(shrunk(QImage(), 1000).has_value());
}

TEST(SupportWork, LeavesTheMainThread)
{
    // The worker writes this through a reference, which holds because run returns only once the
    // answer is there.
    QThread* where = nullptr;
    const int answer = run(offThread<int>([&where] {
        where = QThread::currentThread();
        return 42;
    }));
    EXPECT_EQ(answer, 42);
    EXPECT_NE(where, nullptr);
    EXPECT_NE(where, QThread::currentThread());
}

TEST(SupportSwipes, FollowOnlyRightwardDragsAndReplyWhenReleasedArmed)
{
    // How a moved row goes back: a drag that turns away springs it back at once, quicker than a release does.
    enum class Back { none, turnedAway, letGo };
    struct Case {
        const char* what;
        // Each point is the whole distance from the press and not a step since the last one: {60,
        // 0} and then {40, 0} leaves the row at 40.
        QList<QPointF> moves;
        double lastOffset;
        bool replies;
        Back back;
        double backFrom;
    };
    // With the threshold at 56, a release at 60 replies and one at 40 does not, even after the
    // drag had reached 60. A drag of 200 is held at 56 * 1.4, which is 78.4.
    for (const auto& [what, moves, lastOffset, replies, back, backFrom] : {
             Case {"left", {{-30, 0}, {-80, 0}}, 0, false, Back::none, 0},
             Case {"too steep", {{30, 25}, {60, 50}}, 0, false, Back::none, 0},
             Case {"past the threshold", {{30, 0}, {60, 2}}, 60, true, Back::letGo, 60},
             Case {"far", {{200, 0}}, 56 * 1.4, true, Back::letGo, 56 * 1.4},
             Case {"back below", {{60, 0}, {40, 0}}, 40, false, Back::letGo, 40},
             Case {"then vertical", {{60, 0}, {60, 50}}, 0, false, Back::turnedAway, 60},
         }) {
        // A new swipe for each case, with the spies attached before the first move, because a drag
        // that turns away springs back while it is still being moved.
        SupportSwipe swipe;
        swipe.setThreshold(56);
        QSignalSpy armed(&swipe, &SupportSwipe::didArm);
        QSignalSpy triggered(&swipe, &SupportSwipe::triggered);
        QSignalSpy sprung(&swipe, &SupportSwipe::sprungBack);
        for (const QPointF& move : moves)
            swipe.moved(move.x(), move.y());
        EXPECT_DOUBLE_EQ(swipe.offset(), lastOffset) << what;
        // After a drag that turned away the row is already back, so the release must add neither a
        // reply nor a second spring.
        swipe.released();
        EXPECT_EQ(triggered.count(), replies ? 1 : 0) << what;
        EXPECT_LE(armed.count(), 1) << what;
        EXPECT_EQ(swipe.offset(), 0) << what;
        // Each return to the row's place is one spring, from where the row was drawn.
        ASSERT_EQ(sprung.count(), back == Back::none ? 0 : 1) << what;
        if (back == Back::none)
            continue;
        EXPECT_DOUBLE_EQ(swipe.backFrom(), backFrom) << what;
        // The expected time comes from the same design function, with 0.25 for a release and 0.2
        // for turning away, so a change inside that function does not break the test.
        const design::Curve spring = design::spring(back == Back::letGo ? 0.25 : 0.2, 1);
        EXPECT_EQ(swipe.backDuration(), spring.durationMs) << what;
        // Damped fully: the row comes to its place without swinging past it.
        for (int step = 0; step <= 100; ++step)
            EXPECT_LE(swipe.backEasing().valueForProgress(step / 100.0), 1.0 + 1e-6) << what << " at " << step;
        EXPECT_NEAR(swipe.backEasing().valueForProgress(1), 1, 1e-6) << what;
    }
    SupportSwipe disabled;
    disabled.setEnabled(false);
    disabled.moved(100, 0);
    EXPECT_EQ(disabled.offset(), 0);
}

class SupportFiles : public testing::Test, protected ChatSurroundings {
protected:
    // An image attachment on the service, sent by the user.
    qint64 sendPicture(const QByteArray& bytes)
    {
        // The id is read from the last message, so the send has to be finished first; await sees
        // to that.
        await(store.sendAttachment(u"p.png"_s, u"image/png"_s, bytes, std::nullopt, std::nullopt));
        return store.messages().last().attachments.first().id;
    }
    // Waits until the load is over, whether it worked or not. A caller that wants the picture has
    // to ask cachedImage as well.
    bool loaded(qint64 id)
    {
        return settle([&] { return !attachments.isLoading(id); });
    }
    const QString download = u"/user/support/attachments/{}"_s;
};

// Only the part after the last slash or backslash counts, and control characters are dropped. What
// would be left empty, or as "." or "..", becomes "attachment": "dir/.." first gives "..", then
// the fallback.
TEST_F(SupportFiles, NamesStayInsideTheirFolder)
{
    struct Case {
        QString name;
        QString safe;
    };
    for (const auto& [name, safe] : {Case {u"../../etc/passwd"_s, u"passwd"_s}, Case {u"a\\b\\c.txt"_s, u"c.txt"_s},
             Case {u""_s, u"attachment"_s}, Case {u"."_s, u"attachment"_s}, Case {u"dir/.."_s, u"attachment"_s},
             Case {u"bad\nname\u0001.txt"_s, u"badname.txt"_s}})
        EXPECT_EQ(SupportAttachments::safeFileName(name), safe) << name.toStdString();
}

TEST_F(SupportFiles, APictureIsFetchedOnceAndKeptOnDisk)
{
    const qint64 id = sendPicture(encoded(QImage(30, 20, QImage::Format_RGB32), "PNG"));
    attachments.loadImage(id);
    // Asking again while the first load is under way must not start another; the single GET
    // counted below proves it.
    attachments.loadImage(id);
    ASSERT_TRUE(loaded(id));
    ASSERT_TRUE(attachments.cachedImage(id).has_value());
    EXPECT_EQ(attachments.cachedImage(id)->size(), QSize(30, 20));
    EXPECT_EQ(count("GET", download), 1);
    EXPECT_TRUE(QFile::exists(QDir(files.path()).filePath(u"images/"_s + QString::number(id))));

    // A new start finds it on disk; a damaged cache file is fetched again.
    SupportAttachments later(
        api, notifications, {QDir(files.path()).filePath(u"images"_s), QDir(files.path()).filePath(u"docs"_s)});
    // This second object has the same folders but nothing in memory, so a picture without another
    // GET can only have come from the disk.
    later.loadImage(id);
    ASSERT_TRUE(settle([&] { return !later.isLoading(id); }));
    EXPECT_TRUE(later.cachedImage(id).has_value());
    EXPECT_EQ(count("GET", download), 1);
}

TEST_F(SupportFiles, ADamagedPictureLeavesThePlaceholderAndNoCacheFile)
{
    // The bytes begin like a GIF but hold no picture, so the download succeeds and only the
    // decoding fails.
    const qint64 id = sendPicture("GIF89a garbage");
    attachments.loadImage(id);
    ASSERT_TRUE(loaded(id));
    EXPECT_FALSE(attachments.cachedImage(id).has_value());
    EXPECT_FALSE(QFile::exists(QDir(files.path()).filePath(u"images/"_s + QString::number(id))));
    // No load starts for a negative id, so the answer is no at once, without waiting.
    attachments.loadImage(-3);
    EXPECT_FALSE(attachments.isLoading(-3));
}

TEST_F(SupportFiles, SignOutForgetsThePictures)
{
    const qint64 id = sendPicture(encoded(QImage(8, 8, QImage::Format_RGB32), "PNG"));
    attachments.loadImage(id);
    ASSERT_TRUE(loaded(id));
    Q_EMIT notifications.userLoggedOut();
    // Nothing is waited for after the signal, so the pictures in memory and the whole folder have
    // to be gone by the time it returns.
    EXPECT_FALSE(attachments.cachedImage(id).has_value());
    EXPECT_FALSE(QDir(QDir(files.path()).filePath(u"images"_s)).exists());
}

class LogViewer : public testing::Test, protected ChatSurroundings {
protected:
    // The message repeats its category, so a list of messages shows which entries passed a filter
    // and in what order.
    void write(const QStringList& categories)
    {
        for (const QString& category : categories)
            log.append(category, u"entry "_s + category);
    }
    QStringList shown()
    {
        QStringList messages;
        for (int i = 0; i < logView.rows()->count(); ++i)
            messages.append(logView.rows()->at(i).msg);
        return messages;
    }
};

TEST_F(LogViewer, FiltersNewestFirst)
{
    // The entries are written before the view appears, so appeared has to read what is already in
    // the log.
    write({u"connect"_s, u"net"_s, u"memory"_s, u"error"_s, u"mystery"_s, u"switch"_s, u"core"_s});
    logView.appeared();
    EXPECT_EQ(shown(),
        (QStringList {u"entry core"_s, u"entry switch"_s, u"entry mystery"_s, u"entry error"_s, u"entry memory"_s,
            u"entry net"_s, u"entry connect"_s}));
    // "Problems" takes in switch as well as error, and "Core" below takes in memory as well as
    // core. The unknown category passes neither and is seen only under "All".
    logView.setFilter(LogViewModel::Problems);
    EXPECT_EQ(shown(), (QStringList {u"entry switch"_s, u"entry error"_s}));
    logView.setFilter(LogViewModel::Core);
    EXPECT_EQ(shown(), (QStringList {u"entry core"_s, u"entry memory"_s}));
    // An unknown category looks like info.
    logView.setFilter(LogViewModel::All);
    // Newest first, core is row 0, switch row 1 and mystery row 2. This works only with the filter
    // back on "All".
    EXPECT_EQ(logView.rows()->data(logView.rows()->index(2), LogRows::SymbolRole).toString(), u"info.circle"_s);
    logView.clear();
    EXPECT_EQ(logView.rows()->count(), 0);
}

TEST_F(LogViewer, SavesWhereTheUserChoosesAndSaysWhenItCannot)
{
    write({u"connect"_s});
    dialogs.savePath = QDir(files.path()).filePath(u"saved.txt"_s);
    await(logView.saveTo({}));
    ASSERT_EQ(dialogs.suggestedNames.size(), 1);
    EXPECT_TRUE(dialogs.suggestedNames.first().startsWith(u"tavik-log-"_s));
    QFile saved(*dialogs.savePath);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    EXPECT_TRUE(QString::fromUtf8(saved.readAll()).contains(u"entry connect"_s));
    // A save that worked says nothing; only a failure leaves a result to show.
    EXPECT_FALSE(logView.hasResult());

    // The folder does not exist, so the file cannot be opened for writing.
    dialogs.savePath = QDir(files.path()).filePath(u"no/such/folder/saved.txt"_s);
    await(logView.saveTo({}));
    EXPECT_TRUE(logView.hasResult());
    EXPECT_EQ(logView.resultMessage(), localized("logs.save_failed"));
}

TEST_F(LogViewer, SendsToSupportAndOffersTheChat)
{
    await(remoteConfig.refresh());
    ASSERT_TRUE(logView.canSendToSupport());
    write({u"error"_s});
    logView.sendToSupport();
    // The mark is set before sendToSupport returns, while the request is still to be answered.
    EXPECT_TRUE(logView.isSendingToSupport());
    ASSERT_TRUE(settle([this] { return logView.hasResult(); }));
    EXPECT_TRUE(logView.resultOk());
    EXPECT_TRUE(logView.resultOffersChat());
    EXPECT_EQ(logView.resultMessage(), localized("logs.sent_support"));
    QSignalSpy open(&notifications, &Notifications::supportReplyOpenRequested);
    logView.openSupportChat();
    EXPECT_EQ(open.count(), 1);
    // Opening the chat also clears the result. The wait after the next send can therefore end only
    // on a new one.
    EXPECT_FALSE(logView.hasResult());

    service.fail({"POST", u"/user/support/attachments"_s}, 500);
    logView.sendToSupport();
    ASSERT_TRUE(settle([this] { return logView.hasResult(); }));
    EXPECT_FALSE(logView.resultOk());
    EXPECT_EQ(logView.resultMessage(), localized("support.error.send_file"));
}

} // namespace
