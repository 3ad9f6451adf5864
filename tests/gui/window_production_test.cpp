// The production bench in the window: the status bar after each pager command, the
// production log dialog, and a production record that cannot be used.
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTest>
#include <fstream>
#include <iterator>

#include "app/record/sha256.h"
#include "gui/production_log_dialog.h"
#include "link/sim/simulated_devices.h"
#include "window_fixture.h"

namespace pagerprog::gui::test {
namespace {

class ProductionWindowTest : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        ASSERT_TRUE(folder_.isValid());
        useRecord(path("production.sqlite"));
    }

    std::string path(const char* name) const { return (folder_.path() + "/" + name).toStdString(); }

    void useRecord(const std::string& file) {
        desktop_.recordAnswer = file;
        chooseMenu(element::productionRecord);
    }

    const BenchStatusBar& bar() { return window().benchStatus(); }
    static bool green(const QLabel& label) { return label.styleSheet().contains("#2e7d32"); }
    static bool red(const QLabel& label) { return label.styleSheet().contains("#c62828"); }

    QTemporaryDir folder_;
};

TEST_F(ProductionWindowTest, StatusBarTellsEachWritesOutcome) {
    EXPECT_EQ(bar().port().text(), "USB programmer: ready");
    EXPECT_TRUE(bar().port().toolTip().startsWith("USB programmer sim:")) << bar().port().toolTip().toStdString();
    EXPECT_EQ(bar().verified().text(), "0 verified");
    EXPECT_EQ(bar().record().text(), "Record: production.sqlite");
    EXPECT_EQ(bar().record().toolTip().toStdString(), path("production.sqlite"));
    EXPECT_TRUE(bar().result().isHidden()) << "nothing to tell before the first command";

    model().setText("autoinc1", "1");
    const QString before = editor<QLineEdit>("address1")->text();
    const int narrowest = window().minimumSizeHint().width();
    chooseMenu(element::writeToPager);
    ASSERT_EQ(logCount("Verify OK !"), 1);
    // The shown result adds its padding, never its text, to the narrowest the window goes.
    EXPECT_LE(window().minimumSizeHint().width(), narrowest + 12) << "a long result must not widen the window";
    const QString after = editor<QLineEdit>("address1")->text();
    EXPECT_TRUE(bar().result().fullText().contains(QString::fromUtf8(" \u00b7 verified ") + before + " "))
        << bar().result().fullText().toStdString();
    EXPECT_TRUE(bar().result().toolTip().startsWith("Verified: " + before + " "))
        << bar().result().toolTip().toStdString();
    EXPECT_TRUE(bar().result().toolTip().contains(" written; next " + after + " "));
    // The next pager's capcodes show first, also on a 1024-pixel screen.
    window().resize(1024, window().height());
    settle();
    EXPECT_TRUE(bar().result().text().startsWith("Next: " + after + " ")) << bar().result().text().toStdString();
    EXPECT_TRUE(green(bar().result()));
    EXPECT_EQ(bar().verified().toolTip(), "1 pager verified since start");

    // Capcodes the rules would refuse are not written, and the bar says why.
    const Image written = session().link().simulated()->pager.memory;
    model().setText("address2", after.toStdString());
    chooseMenu(element::writeToPager);
    EXPECT_TRUE(bar().result().fullText().startsWith("Write refused: Not written: address"))
        << bar().result().fullText().toStdString();
    EXPECT_TRUE(red(bar().result()));
    EXPECT_EQ(session().link().simulated()->pager.memory, written);
    EXPECT_EQ(bar().verified().toolTip(), "1 pager verified since start");

    session().link().simulated()->pager.memory[0x7FF] ^= 0xFF;
    chooseMenu(element::readFromPager);
    EXPECT_EQ(bar().result().fullText(), "Read failed: the pager's image failed its checksum");
}

TEST_F(ProductionWindowTest, LogShowsFiltersAndExportsTheRecord) {
    model().setText("autoinc1", "1");
    for (int pager = 0; pager < 3; ++pager) chooseMenu(element::writeToPager);
    ASSERT_EQ(logCount("Verify OK !"), 3);
    chooseMenu(element::productionLog);
    ProductionLogDialog* log = session().productionLog();
    ASSERT_NE(log, nullptr);
    EXPECT_TRUE(log->isVisible());
    EXPECT_EQ(log->table().rowCount(), 3);
    EXPECT_EQ(log->table().horizontalHeaderItem(6)->text(), "capcodes");

    const QString second = log->table().item(1, 6)->text().section(' ', 0, 0).section(':', 1);
    QTest::keyClicks(&log->capcodeFilter(), second);
    EXPECT_EQ(log->table().rowCount(), 1);
    EXPECT_EQ(log->table().item(0, 5)->text(), "2") << "the second unit of the batch";

    chooseMenu(element::writeToPager);  // an open log follows the bench
    log->capcodeFilter().clear();
    EXPECT_EQ(log->table().rowCount(), 4);

    desktop_.saveAsAnswer = path("log.csv");
    QTest::mouseClick(&log->exportButton(), Qt::LeftButton);
    std::ifstream file(path("log.csv"), std::ios::binary);
    const std::string csv((std::istreambuf_iterator<char>(file)), {});
    EXPECT_EQ(csv.rfind("id,time,operation,outcome,batch,unit,csv_row,capcode1,", 0), 0u);
    int lines = 0;
    for (std::size_t at = csv.find("\r\n"); at != std::string::npos; at = csv.find("\r\n", at + 2)) ++lines;
    EXPECT_EQ(lines, 5) << "the header and the four units";
}

// A double-clicked unit shows all of it, and the pager's image before it saves as a settings
// file; long capcode lists wrap rather than push the other columns aside.
TEST_F(ProductionWindowTest, LogShowsAWholeUnitAndSavesThePagersImageBeforeIt) {
    model().setText("autoinc1", "1");
    chooseMenu(element::writeToPager);
    const Image before = session().link().simulated()->pager.memory;
    chooseMenu(element::writeToPager);
    ASSERT_EQ(logCount("Verify OK !"), 2);
    chooseMenu(element::productionLog);
    QTableWidget& table = session().productionLog()->table();
    EXPECT_LT(table.columnWidth(6), static_cast<QAbstractItemView&>(table).sizeHintForColumn(6));
    EXPECT_GE(table.rowHeight(0), 2 * table.fontMetrics().lineSpacing());

    const QPoint first = table.visualItemRect(table.item(0, 0)).center();
    QTest::mouseClick(table.viewport(), Qt::LeftButton, {}, first);
    QTest::mouseDClick(table.viewport(), Qt::LeftButton, {}, first);
    auto* unit = session().productionLog()->findChild<QDialog*>("UnitDetails");
    ASSERT_NE(unit, nullptr);
    const QString text = unit->findChild<QPlainTextEdit*>("UnitText")->toPlainText();
    for (const std::string& part :
         {std::string("\nstatus log:\n  Write to Pager...\n"), std::string("  Verify OK !\n"),
          std::string("\ndiffering bytes: none\n"), "\nprevious image SHA-256: " + sha256Hex(before) + "\n"})
        EXPECT_TRUE(text.contains(QString::fromStdString(part))) << part << " in\n" << text.toStdString();

    desktop_.saveAsAnswer = path("before.eep");
    QTest::mouseClick(unit->findChild<QPushButton*>("SavePreviousImage"), Qt::LeftButton);
    std::ifstream file(path("before.eep"), std::ios::binary);
    const std::vector<std::uint8_t> saved((std::istreambuf_iterator<char>(file)), {});
    EXPECT_EQ(saved, std::vector<std::uint8_t>(before.begin(), before.end()));
    EXPECT_EQ(desktop_.saveOwnFiles.back(), "") << "an existing file is replaced only when the technician agrees";
}

// Fails when a pager is written that the record cannot account for.
TEST_F(ProductionWindowTest, UnusableRecordRefusesWrites) {
    std::ofstream(path("damaged.sqlite")) << std::string(4096, 'x');
    useRecord(path("damaged.sqlite"));
    EXPECT_TRUE(red(bar().record()));
    EXPECT_EQ(bar().record().text(), "Record unusable: no pager is written");
    const QString why = QString::fromStdString("The production record " + path("damaged.sqlite") + " cannot be used (");
    EXPECT_TRUE(bar().record().toolTip().startsWith(why)) << bar().record().toolTip().toStdString();
    const Image before = session().link().simulated()->pager.memory;
    chooseMenu(element::writeToPager);
    EXPECT_EQ(session().link().simulated()->pager.memory, before);
    EXPECT_EQ(logCount("Write to Pager..."), 0);
    EXPECT_TRUE(red(bar().result()));

    chooseMenu(element::productionLog);
    EXPECT_TRUE(session().productionLog()->problem().isVisibleTo(session().productionLog()));
    EXPECT_FALSE(session().productionLog()->exportButton().isEnabled());
}

// A record on a server is named by its database and host; while the server does not answer
// the bar says so in orange, and no pager is written. A password never comes in by the name.
TEST_F(ProductionWindowTest, ARecordOnAServerAwayIsShownAndRefusesWrites) {
    const std::string server = "postgresql:///production?host=" + path("nowhere");
    useRecord(server);
    EXPECT_EQ(bar().record().text(), "Record: production on this computer (server away)");
    EXPECT_TRUE(bar().record().styleSheet().contains("#ef6c00"));
    EXPECT_TRUE(
        bar().record().toolTip().startsWith("The production record's server does not answer: the production "
                                            "record on " +
                                            QString::fromStdString(server) + " cannot be reached"))
        << bar().record().toolTip().toStdString();
    chooseMenu(element::writeToPager);
    EXPECT_EQ(logCount("Write to Pager..."), 0);

    useRecord("postgresql://bench:s3cret@db.shop/production");
    ASSERT_EQ(desktop_.messages.size(), 1u);
    EXPECT_NE(desktop_.messages.front().find("~/.pgpass"), std::string::npos);
    EXPECT_EQ(bar().record().text(), "Record: production on this computer (server away)") << "nothing changed";
}

}  // namespace
}  // namespace pagerprog::gui::test
