// The field view as a widget on the offscreen platform: what painting writes into the fields,
// which rows it touches, tooltips, scrolling and focus.
#include "CDBPaintPalette.h"
#include "FixedFieldsView.h"
#include "WndCDBDiskLens.h"
#include "support/DecodeFixture.h"

#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QWheelEvent>
#include <gtest/gtest.h>

namespace {

using namespace GraphicsEngine;
using DatabaseEngine::CLSFieldWnd;
using DiskLensTest::AddBox;
using DiskLensTest::Bytes;
using DiskLensTest::FixedFieldsView;

constexpr const char* kFinding = "ERROR:  Firmware bug detected.  The allocation length is odd.";

class FieldViewTest : public ::testing::Test {
protected:
    FixedFieldsView view;
    Bytes cdb = DiskLensTest::HexBytes("12 01 00 00 60 00");
    Bytes data = Bytes(16, 0xAB);

    void SetUp() override {
        view.resize(800, 500);
        view.show();
    }

    void Show(const Bytes& cdbBytes, const Bytes& dataBytes) {
        view.SetCommand(cdbBytes.data(), static_cast<int32_t>(cdbBytes.size()), dataBytes.data(),
                        static_cast<int32_t>(dataBytes.size()));
        view.Decode(true);
    }

    QImage Paint(QRect area = {}) {
        QImage image(view.viewport()->size(), QImage::Format_RGB32);
        image.fill(Qt::magenta);
        QPainter painter(&image);
        view.PaintClient(painter, area.isNull() ? image.rect() : area);
        return image;
    }

    const CLSFieldWnd& Cdb(int i) { return view.CdbFields().GetAt(i); }
    const CLSFieldWnd& Data(int i) { return view.DataFields().GetAt(i); }

    QRect Rect(const CLSFieldWnd& field) { return view.PlacementOf(field).box.rcTip; }
    bool ShowsTip(const CLSFieldWnd& field) { return view.ShowsTip(view.PlacementOf(field), field); }
    bool LaidOut(int32_t data) {
        const std::vector<int32_t>& laidOut = view.LastLaidOut();
        return std::find(laidOut.begin(), laidOut.end(), data) != laidOut.end();
    }

    void MoveTo(QPoint point) {
        QMouseEvent event(QEvent::MouseMove, point, view.viewport()->mapToGlobal(point), Qt::NoButton,
                          Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(view.viewport(), &event);
    }

    void Wheel(QPoint angle) {
        const QPointF point(10, 10);
        QWheelEvent event(point, view.viewport()->mapToGlobal(point), QPoint(), angle, Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(view.viewport(), &event);
    }

    static int CountColour(const QImage& image, const QRect& rect, const QColor& colour) {
        int count = 0;
        const QRect inside = rect.intersected(image.rect());
        for (int y = inside.top(); y <= inside.bottom(); ++y)
            for (int x = inside.left(); x <= inside.right(); ++x)
                count += image.pixelColor(x, y) == colour;
        return count;
    }
};

TEST_F(FieldViewTest, PaintingRecordsBoxesTipsAndFills) {
    AddBox(view.cdbFields, "Operation Code", "12h", 0, 7, 0, 0);
    AddBox(view.cdbFields, "EVPD", "1", 1, 0, 1, 0);
    AddBox(view.cdbFields, "Allocation Length", "0060h", 3, 7, 4, 0, DatabaseEngine::Error, kFinding);
    CLSFieldWnd& external = AddBox(view.cdbFields, "Vendor", "0h", 5, 7, 5, 0);
    external.m_bExternal = true;
    Show(cdb, {});
    const QImage image = Paint();

    const CCDBPaintLayout layout = view.Layout();
    EXPECT_EQ(Rect(Cdb(1)), layout.FieldBox(layout.Cdb(), Cdb(1)).rcBox);
    EXPECT_EQ(Rect(Cdb(1)).right() + 1, layout.ValueLeft(layout.Cdb()) + 1); // the rightmost bit column
    EXPECT_FALSE(ShowsTip(Cdb(0)));
    EXPECT_TRUE(ShowsTip(Cdb(2))); // it carries a finding
    EXPECT_EQ(image.pixelColor(Rect(Cdb(2)).topLeft() + QPoint(2, 2)), QColor(0xFF, 0xD0, 0xD0));
    EXPECT_EQ(image.pixelColor(Rect(Cdb(0)).topLeft() + QPoint(2, 2)), view.palette().color(QPalette::Base));

    EXPECT_TRUE(view.FontOf(Cdb(3)).italic());
    EXPECT_FALSE(view.FontOf(Cdb(0)).italic());
}

TEST_F(FieldViewTest, OnlyRowsInThePaintedAreaAreLaidOut) {
    // A 64 KiB buffer, one field per byte: painting the top looks at the top rows only.
    const Bytes big(65536, 0x5A);
    for (int32_t i = 0; i < 65536; ++i)
        AddBox(view.dataFields, "Byte", "5Ah", i, 7, i, 0);
    AddBox(view.cdbFields, "Operation Code", "4Dh", 0, 7, 5, 0);
    Show(cdb, big);
    Paint();
    EXPECT_TRUE(LaidOut(0));
    EXPECT_FALSE(LaidOut(60000));

    QScrollBar* bar = view.verticalScrollBar();
    bar->setValue(bar->maximum());
    Paint();
    EXPECT_TRUE(LaidOut(65535));
    EXPECT_FALSE(LaidOut(30000));
    EXPECT_LE(Rect(Data(65535)).bottom(), view.viewport()->height());
}

TEST_F(FieldViewTest, CoveredRowsBeyondTheDataShowNoValue) {
    const Bytes four = DiskLensTest::HexBytes("01 02 03 04");
    AddBox(view.cdbFields, "Operation Code", "12h", 0, 7, 5, 0);
    AddBox(view.dataFields, "Header", "01020304h", 0, 7, 3, 0);
    AddBox(view.dataFields, "Beyond", "-- Field not in memory --", 4, 7, 5, 0);
    Show(cdb, four);
    ASSERT_EQ(view.DataCovered(), 6);
    const QImage image = Paint();

    const CCDBPaintLayout layout = view.Layout();
    const QColor value = PaletteColor(ColorValue, view.palette());
    EXPECT_GT(CountColour(image, layout.ValueCell(layout.Data(), 3), value), 0);
    EXPECT_EQ(CountColour(image, layout.ValueCell(layout.Data(), 5).adjusted(1, 1, -1, -1), value), 0);
    // Row 5 has its byte number, and its box lies inside the grid.
    EXPECT_GT(CountColour(image, layout.ByteCell(layout.Data(), 5).adjusted(1, 1, -1, -1),
                          view.palette().color(QPalette::Text)),
              0);
    EXPECT_LE(Rect(Data(1)).bottom(), layout.ContentBottom());
}

TEST_F(FieldViewTest, TooltipsFollowThePointer) {
    AddBox(view.cdbFields, "Operation Code", "12h", 0, 7, 0, 0);
    AddBox(view.cdbFields, "A Field Name Far Too Long For One Bit", "0123456789ABCDEFh", 1, 0, 1, 0);
    AddBox(view.cdbFields, "Allocation Length", "0060h", 3, 7, 4, 0, DatabaseEngine::Error, kFinding);
    AddBox(view.dataFields, "Straddling", "5Ah", 1, 3, 2, 4, DatabaseEngine::Warning, "WARNING:  Odd.");
    AddBox(view.dataFields, "Shape", "1h", 4, 4, 6, 0);
    Show(cdb, data);
    Paint();
    const CCDBPaintLayout layout = view.Layout();
    auto inside = [](const QRect& rect) { return rect.center(); };

    MoveTo(inside(layout.FieldBox(layout.Cdb(), Cdb(0)).rcBox));
    EXPECT_EQ(view.HoverField(), &Cdb(0));
    EXPECT_FALSE(view.IsTipActive()); // fits, and nothing to report

    MoveTo(inside(layout.FieldBox(layout.Cdb(), Cdb(2)).rcBox));
    EXPECT_TRUE(view.IsTipActive());
    EXPECT_EQ(view.TipText().toStdString(), std::string("Allocation Length = 0060h\r\n\r\n") + kFinding);
    EXPECT_EQ(view.TipRect(), QRect(0, 0, view.viewport()->width(), Rect(Cdb(2)).bottom() + 1));

    MoveTo(inside(layout.FieldBox(layout.Cdb(), Cdb(1)).rcBox));
    EXPECT_TRUE(view.IsTipActive()); // cut in the box, whole in the tip
    EXPECT_EQ(view.TipText(), "A Field Name Far Too Long For One Bit = 0123456789ABCDEFh");

    // No whole row: the field is painted but never found under the pointer.
    const CCDBFieldBox straddling = layout.FieldBox(layout.Data(), Data(0));
    MoveTo(straddling.rcFirstRow.center());
    EXPECT_EQ(view.HoverField(), nullptr);
    EXPECT_FALSE(view.IsTipActive());
    MoveTo(straddling.rcLastRow.center());
    EXPECT_EQ(view.HoverField(), nullptr);

    // The shape answers in its whole rows only.
    const CCDBFieldBox shape = layout.FieldBox(layout.Data(), Data(1));
    EXPECT_EQ(view.FieldAt(shape.rcTip.center()), &Data(1));
    EXPECT_EQ(view.FieldAt(shape.rcFirstRow.center()), nullptr);
}

TEST_F(FieldViewTest, NarrowWindowKeepsTheMinimumBitWidth) {
    AddBox(view.cdbFields, "Operation Code", "12h", 0, 7, 0, 0);
    Show(cdb, {});
    view.resize(60, 300);
    const CCDBPaintMetrics& metrics = view.Metrics();
    EXPECT_EQ(metrics.m_nBitWidth, metrics.m_nMinBitWidth);
    const QRect grid = view.Layout().Cdb().rcGrid;
    EXPECT_GT(grid.x() + grid.width(), view.viewport()->width());
    Paint(); // and painting past the right edge is harmless
    EXPECT_GT(Rect(Cdb(0)).right() + 1, view.viewport()->width());

    view.resize(2000, 300);
    EXPECT_GT(view.Metrics().m_nBitWidth, metrics.m_nMinBitWidth);
    EXPECT_LE(view.Layout().Cdb().rcGrid.width() + 2 * metrics.m_nMarginX, view.viewport()->width());
}

TEST_F(FieldViewTest, WithoutACommandOnlyTheWindowTextShowsCentred) {
    view.SetCommand(nullptr, 0, nullptr, 0);
    view.Decode(true);
    view.SetWindowText("Select a command, from the list above, to send to the selected device");
    const QImage image = Paint();

    const QColor background = view.palette().color(QPalette::Base);
    QRect inked;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixelColor(x, y) != background)
                inked |= QRect(x, y, 1, 1);
    ASSERT_FALSE(inked.isNull());
    const QPoint centre = view.viewport()->rect().center();
    EXPECT_NEAR(inked.center().x(), centre.x(), 4);
    EXPECT_NEAR(inked.center().y(), centre.y(), 4);
    EXPECT_LT(inked.height(), 2 * view.Metrics().m_nRowHeight); // one line, nothing else
}

TEST_F(FieldViewTest, ScrollBarWheelAndTooltip) {
    for (int32_t i = 0; i < 16; ++i)
        AddBox(view.dataFields, "Byte", "ABh", i, 7, i, 0, 0, i == 0 ? kFinding : "");
    AddBox(view.cdbFields, "Operation Code", "12h", 0, 7, 5, 0);
    view.resize(800, 200);
    Show(cdb, data);
    QScrollBar* bar = view.verticalScrollBar();
    const int rh = view.Metrics().m_nRowHeight;
    EXPECT_EQ(view.DecodedScrollRange(), rh + view.Layout().ContentBottom());
    EXPECT_EQ(bar->maximum(), ScrollMaximum(view.DecodedScrollRange(), view.viewport()->height()));
    EXPECT_EQ(bar->value(), 0);

    const CCDBPaintLayout layout = view.Layout();
    MoveTo(layout.FieldBox(layout.Data(), Data(0)).rcBox.center());
    ASSERT_TRUE(view.IsTipActive());

    Wheel(QPoint(0, -120));
    EXPECT_EQ(view.ScrollPos(), rh);
    EXPECT_FALSE(view.IsTipActive());
    Wheel(QPoint(0, -360)); // still one row: a row per message
    EXPECT_EQ(view.ScrollPos(), 2 * rh);
    Wheel(QPoint(0, 120));
    EXPECT_EQ(view.ScrollPos(), rh);
    Wheel(QPoint(120, 0)); // a tilted wheel scrolls nothing
    EXPECT_EQ(view.ScrollPos(), rh);
    EXPECT_EQ(view.Layout().Cdb().rcTitle.y(), view.Metrics().m_nMarginY - rh);

    bar->setValue(bar->maximum() + 100);
    EXPECT_EQ(view.ScrollPos(), bar->maximum());
    view.Decode(true); // a new decode starts at the top
    EXPECT_EQ(view.ScrollPos(), 0);
}

TEST(FieldViewFocus, EveryMouseButtonTakesTheFocus) {
    QWidget window;
    auto* other = new QWidget(&window);
    other->setFocusPolicy(Qt::StrongFocus);
    auto* view = new FixedFieldsView(&window);
    window.resize(400, 300);
    view->setGeometry(0, 50, 400, 250);
    window.show();
    window.activateWindow();
    QApplication::processEvents();
    for (Qt::MouseButton button : {Qt::LeftButton, Qt::RightButton, Qt::MiddleButton}) {
        other->setFocus();
        ASSERT_EQ(QApplication::focusWidget(), other);
        const QPointF point(5, 5);
        QMouseEvent press(QEvent::MouseButtonPress, point, view->viewport()->mapToGlobal(point), button,
                          button, Qt::NoModifier);
        QCoreApplication::sendEvent(view->viewport(), &press);
        EXPECT_EQ(QApplication::focusWidget(), view) << "button " << button;
    }
}

TEST(NotFoundText, ListsEveryCdbByte) {
    const Bytes cdb = DiskLensTest::HexBytes("FF 01 0A");
    const QString text = NotFoundText(cdb.data(), 3);
    EXPECT_TRUE(
        text.startsWith("The CDB \"FF 01 0A\" was not found in our linkSCAN database.\n\nIf the CDB"));
    EXPECT_TRUE(text.endsWith("\" for further assistance.  Thank you."));
}

class DiskLensViewTest : public ::testing::Test {
protected:
    CWndCDBDiskLens view;
    void SetUp() override {
        view.resize(800, 500);
        view.show();
    }
};

TEST_F(DiskLensViewTest, BuffersWithoutBytesAreNoBuffers) {
    const Bytes cdb = DiskLensTest::HexBytes("4D 00 4D 00 00 00 00 00 40 00");
    view.SetCommand(cdb.data(), 10, nullptr, 64);
    view.Decode(true);
    EXPECT_EQ(view.DataLength(), 0);
    EXPECT_TRUE(view.ShowsGrids());

    view.SetCommand(nullptr, 6, nullptr, 0);
    view.Decode(true);
    EXPECT_FALSE(view.ShowsGrids());
    EXPECT_TRUE(view.CdbFields().IsEmpty());
}

TEST_F(DiskLensViewTest, ShowsTheCommonDecodersFieldsOverTheTrimmedData) {
    // Standard INQUIRY data announcing 96 bytes, in a 200-byte buffer.
    Bytes data(200, 0xCC);
    const Bytes head = DiskLensTest::HexBytes("00 00 05 02 5B 00 00 02 41 54 41 20 20 20 20 20");
    std::copy(head.begin(), head.end(), data.begin());
    std::fill(data.begin() + 16, data.begin() + 96, 0x20);
    const Bytes cdb = DiskLensTest::HexBytes("12 00 00 00 C8 00");
    view.SetDevice("ATA", "DiskLens Test", 0, DatabaseEngine::BusSata);
    view.SetCommand(cdb.data(), 6, data.data(), 200);
    view.Decode(true);

    EXPECT_FALSE(view.CommandName().empty());
    EXPECT_EQ(view.DataLength(), 96);
    ASSERT_FALSE(view.CdbFields().IsEmpty());
    ASSERT_FALSE(view.DataFields().IsEmpty());
    const CCDBPaintLayout layout = view.Layout();
    EXPECT_GE(layout.Data().nRows, 96);
    EXPECT_EQ(layout.Data().nLength, 96); // the fill bytes after the data are never shown
    EXPECT_EQ(view.FieldAt(layout.FieldBox(layout.Cdb(), view.CdbFields().GetAt(0)).rcTip.center()),
              &view.CdbFields().GetAt(0));
}

TEST_F(DiskLensViewTest, CdbsLongerThan256BytesAreNotShown) {
    const Bytes longCdb(257, 0);
    view.SetCommand(longCdb.data(), 257, nullptr, 0);
    view.Decode(true);
    EXPECT_FALSE(view.ShowsGrids());
    EXPECT_EQ(view.FieldAt(QPoint(100, 100)), nullptr);
}

TEST_F(DiskLensViewTest, ShortCdbsDecodeToTheNotFoundText) {
    // The common decoder decodes nothing of a CDB shorter than 6 bytes.
    const Bytes shortCdb = DiskLensTest::HexBytes("FF 01 0A");
    view.SetCommand(shortCdb.data(), 3, nullptr, 0);
    view.Decode(true);
    EXPECT_TRUE(view.ShowsGrids());
    EXPECT_TRUE(view.CdbFields().IsEmpty());
    EXPECT_FALSE(view.Layout().Cdb().bPresent);
}

} // namespace
