// Selecting a field of the view: numbering across the CDB and data lists, scrolling the
// selection into view, the signal, what a new decode does to it, and the keys and clicks that
// move it.
#include "FixedFieldsView.h"
#include "support/DecodeFixture.h"

#include <QAccessible>
#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

namespace {

using namespace GraphicsEngine;
using DiskLensTest::AddBox;
using DiskLensTest::Bytes;
using DiskLensTest::FixedFieldsView;

class FieldSelectionTest : public ::testing::Test {
protected:
    FixedFieldsView view;
    Bytes cdb = DiskLensTest::HexBytes("12 01 00 00 60 00");
    Bytes data = Bytes(4096, 0x20);

    void SetUp() override {
        view.resize(600, 300);
        view.show();
        AddBox(view.cdbFields, "Operation Code", "12h", 0, 7, 0, 0);
        AddBox(view.cdbFields, "EVPD", "1", 1, 0, 1, 0);
        for (int32_t i = 0; i < 4096; i += 2)
            AddBox(view.dataFields, "Word " + std::to_string(i / 2), "2020h", i, 7, i + 1, 0);
        view.SetCommand(cdb.data(), static_cast<int32_t>(cdb.size()), data.data(),
                        static_cast<int32_t>(data.size()));
        view.Decode(true);
    }

    // The selected field's box in client pixels at the current scroll position.
    QRect SelectedBox() {
        const CCDBPaintLayout layout = view.Layout();
        const int n = view.SelectedField();
        const bool inCdb = n < view.CdbFields().GetCount();
        return layout.FieldBox(inCdb ? layout.Cdb() : layout.Data(), *view.FieldByNumber(n)).rcBox;
    }
};

TEST_F(FieldSelectionTest, NumbersCountCdbFieldsFirst) {
    EXPECT_EQ(view.FieldCount(), 2 + 2048);
    EXPECT_EQ(view.FieldByNumber(1)->m_strName, "EVPD");
    EXPECT_EQ(view.FieldByNumber(2)->m_strName, "Word 0");
    EXPECT_EQ(view.FieldByNumber(2049)->m_strName, "Word 2047");
    for (int outside : {-1, 2050, 1 << 30})
        EXPECT_EQ(view.FieldByNumber(outside), nullptr) << outside;
    EXPECT_EQ(view.SelectedField(), -1);
}

TEST_F(FieldSelectionTest, SelectingScrollsTheFieldIntoViewAndSignalsOnce) {
    QSignalSpy spy(&view, &CCDBPaintManager::selectedFieldChanged);
    const int page = view.viewport()->height();
    for (int n : {2049, 1000, 0, 1500}) {
        view.SelectField(n);
        EXPECT_EQ(view.SelectedField(), n);
        const QRect box = SelectedBox();
        EXPECT_GE(box.top(), 0) << n;
        EXPECT_LE(box.bottom(), page) << n;
    }
    view.SelectField(1500); // no change: no signal
    ASSERT_EQ(spy.count(), 4);
    EXPECT_EQ(spy.at(3).at(0).toInt(), 1500);

    // A field already on screen does not move: 1500 went to the bottom, the one above it shows.
    const int before = view.ScrollPos();
    view.SelectField(1499);
    EXPECT_EQ(view.ScrollPos(), before);

    for (int none : {-1, 5000}) {
        view.SelectField(1501);
        view.SelectField(none);
        EXPECT_EQ(view.SelectedField(), -1);
        EXPECT_EQ(spy.last().at(0).toInt(), -1);
    }
}

TEST_F(FieldSelectionTest, ScreenReadersGetTheViewAndTheSelectedField) {
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(&view);
    ASSERT_NE(accessible, nullptr);
    EXPECT_EQ(accessible->text(QAccessible::Name), QStringLiteral("Decoded command"));
    EXPECT_EQ(accessible->text(QAccessible::Description), QStringLiteral("No field selected"));
    view.SelectField(1);
    EXPECT_EQ(accessible->text(QAccessible::Description), QStringLiteral("EVPD = 1"));
    EXPECT_EQ(accessible->text(QAccessible::Value), QStringLiteral("EVPD = 1"));
}

TEST_F(FieldSelectionTest, DecodeClearsTheSelection) {
    view.SelectField(3);
    QSignalSpy spy(&view, &CCDBPaintManager::selectedFieldChanged);
    AddBox(view.cdbFields, "Operation Code", "12h", 0, 7, 0, 0);
    view.Decode(true);
    EXPECT_EQ(view.SelectedField(), -1);
    ASSERT_EQ(spy.count(), 1);
    EXPECT_EQ(spy.at(0).at(0).toInt(), -1);
}

TEST_F(FieldSelectionTest, TheSelectedFieldIsOutlinedInTheHighlightColour) {
    const QColor highlight = view.palette().color(QPalette::Highlight);
    auto paint = [&] {
        QImage image(view.viewport()->size(), QImage::Format_RGB32);
        QPainter painter(&image);
        view.PaintClient(painter, image.rect());
        return image;
    };
    view.SelectField(0);
    const QRect box = SelectedBox();
    const QImage selected = paint();
    EXPECT_EQ(selected.pixelColor(box.left() + 2, box.center().y()), highlight);
    view.SelectField(-1);
    EXPECT_NE(paint().pixelColor(box.left() + 2, box.center().y()), highlight);
}

// A grid of odd shapes, for moving up and down: the field above or below that is nearest to the
// middle of the field's bits in the row it leaves.
class FieldKeysTest : public ::testing::Test {
protected:
    FixedFieldsView view;
    Bytes cdb = DiskLensTest::HexBytes("12 01 00 00 60 00");
    Bytes data = Bytes(8, 0);

    void SetUp() override {
        view.resize(600, 400);
        view.show();
        AddBox(view.cdbFields, "Operation Code", "12h", 0, 7, 0, 0);      // 0
        AddBox(view.cdbFields, "Reserved", "0h", 1, 7, 1, 1);             // 1
        AddBox(view.cdbFields, "EVPD", "1", 1, 0, 1, 0);                  // 2
        AddBox(view.cdbFields, "Page Code", "00h", 2, 7, 2, 0);           // 3
        AddBox(view.cdbFields, "Allocation Length", "0060h", 3, 7, 4, 0); // 4
        AddBox(view.cdbFields, "Control", "00h", 5, 7, 5, 0);             // 5
        AddBox(view.dataFields, "Qualifier", "0h", 0, 7, 0, 5);           // 6
        AddBox(view.dataFields, "Device Type", "00h", 0, 4, 0, 0);        // 7
        AddBox(view.dataFields, "Straddling", "0h", 2, 3, 3, 4);          // 8 (row 1 has no field)
        view.SetCommand(cdb.data(), static_cast<int32_t>(cdb.size()), data.data(),
                        static_cast<int32_t>(data.size()));
        view.Decode(true);
    }

    int Press(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QTest::keyClick(&view, static_cast<Qt::Key>(key), modifiers);
        return view.SelectedField();
    }
};

TEST_F(FieldKeysTest, ArrowsMoveBetweenFields) {
    EXPECT_EQ(Press(Qt::Key_Down), 0); // without a selection: the first field on screen
    struct Step {
        int from;
        int key;
        int to;
    };
    for (const Step& step : {
             Step{0, Qt::Key_Right, 1},
             Step{1, Qt::Key_Left, 0},
             Step{0, Qt::Key_Left, 0},
             Step{8, Qt::Key_Right, 8},
             Step{0, Qt::Key_Down, 1}, // bits 7..0 in row 0: "Reserved" holds the middle
             Step{2, Qt::Key_Up, 0},
             Step{2, Qt::Key_Down, 3},
             Step{3, Qt::Key_Down, 4},
             Step{4, Qt::Key_Down, 5}, // leaves from its last row
             Step{5, Qt::Key_Down, 6}, // past the CDB's last row: the next field, the data's first
             Step{6, Qt::Key_Up, 5},
             Step{7, Qt::Key_Down, 8}, // row 1 is empty: on to row 2
             Step{8, Qt::Key_Up, 7},   // its bits of row 2 lie under "Device Type" (bits 4..0)
             Step{8, Qt::Key_Down, 8},
             Step{0, Qt::Key_Up, 0},
         }) {
        view.SelectField(step.from);
        EXPECT_EQ(Press(step.key), step.to) << "from " << step.from << " key " << step.key;
    }
}

TEST_F(FieldKeysTest, HomeEndAndPagesScrollAndControlSelects) {
    view.resize(600, 120); // smaller than the content
    QScrollBar* bar = view.verticalScrollBar();
    ASSERT_GT(bar->maximum(), 0);
    Press(Qt::Key_End);
    EXPECT_EQ(bar->value(), bar->maximum());
    EXPECT_EQ(view.SelectedField(), -1);
    Press(Qt::Key_Home);
    EXPECT_EQ(bar->value(), 0);
    Press(Qt::Key_PageDown);
    EXPECT_EQ(bar->value(), std::min(bar->pageStep(), bar->maximum()));
    Press(Qt::Key_PageUp);
    EXPECT_EQ(bar->value(), 0);

    EXPECT_EQ(Press(Qt::Key_End, Qt::ControlModifier), 8);
    EXPECT_GT(bar->value(), 0);
    EXPECT_EQ(Press(Qt::Key_Home, Qt::ControlModifier), 0);
    EXPECT_EQ(bar->value(), 0);
}

TEST_F(FieldKeysTest, TabReachesTheViewAndClicksSelect) {
    QWidget window;
    auto* before = new QWidget(&window);
    before->setFocusPolicy(Qt::StrongFocus);
    view.setParent(&window);
    view.setGeometry(0, 20, 600, 380);
    view.show();
    window.resize(600, 400);
    window.show();
    window.activateWindow();
    QApplication::processEvents();
    before->setFocus();
    QTest::keyClick(before, Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), &view);

    const CCDBPaintLayout layout = view.Layout();
    const QPoint onEvpd = layout.FieldBox(layout.Cdb(), *view.FieldByNumber(2)).rcBox.center();
    QTest::mouseClick(view.viewport(), Qt::LeftButton, Qt::NoModifier, onEvpd);
    EXPECT_EQ(view.SelectedField(), 2);
    QTest::mouseClick(view.viewport(), Qt::RightButton, Qt::NoModifier, QPoint(1, 5));
    EXPECT_EQ(view.SelectedField(), 2); // the right button beside the fields keeps it
    QTest::mouseClick(view.viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(1, 5));
    EXPECT_EQ(view.SelectedField(), -1);
    view.setParent(nullptr);
}

} // namespace
