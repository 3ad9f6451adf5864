// The production record on a PostgreSQL server: the benches' role may add but never change
// a unit, a connection the server drops fails its work and is made again, and the server
// gone in the middle of a batch loses no unit and leaves no gap. Texts and connection
// strings as the server and the messages take them.
#include <gtest/gtest.h>

#include <fstream>
#include <random>

#include "app/pager/pager_workflows.h"
#include "app/production/batch_station.h"
#include "app/record/data_home.h"
#include "app/record/server_text.h"
#include "support/record_fixture.h"
#include "support/silent_front_end.h"
#include "support/started_program.h"

namespace pagerprog {
namespace {

using testing::Store;
using testing::TestServer;

class RecordServer : public testing::RecordStores {};
INSTANTIATE_TEST_SUITE_P(Server, RecordServer, ::testing::Values(Store::Server), testing::storeName);

RecordError::Kind kindOf(const std::function<void()>& action) {
    try {
        action();
    } catch (const RecordError& error) {
        return error.kind();
    }
    ADD_FAILURE() << "nothing was refused";
    return RecordError::Kind::Failed;
}

TEST_P(RecordServer, TheBenchesRoleMayAddButNeverChangeAUnit) {
    const std::string role = database + "_bench";
    sql("CREATE ROLE " + role + " LOGIN IN ROLE pagerprog_bench");
    const RecordLocation bench = RecordLocation::parse(TestServer::connection(database, role));
    ProductionRecord record(bench);
    const std::int64_t batch = record.startBatch({});
    const auto unit = record.allocateUnit({.batchId = batch}, [](int) {
        return std::vector<OwnCapcode>{{1, 1234560}};
    });
    EXPECT_EQ(unit.unit, 1);
    UnitRecord write = testing::sampleUnit(1, 1234560, batch);
    write.outcome = std::string(outcome::inProgress);
    const std::int64_t id = record.begin(write);
    write.outcome = std::string(outcome::ok);
    record.complete(id, write);
    EXPECT_EQ(record.find({}).size(), 1u);

    PgConnection connection(bench);
    for (const char* change : {"UPDATE units SET outcome = 'ok'", "DELETE FROM unit_outcomes", "DELETE FROM units",
                               "UPDATE unit_slots SET capcode = 1", "DELETE FROM capcode_claims"}) {
        EXPECT_EQ(kindOf([&] { connection.exec(change); }), RecordError::Kind::ReadOnly) << change;
    }
    EXPECT_EQ(record.unit(id)->unit.outcome, outcome::ok);
}

TEST_P(RecordServer, ADroppedConnectionFailsItsWorkAndIsMadeAgain) {
    ProductionRecord record(location());
    sql("SELECT pg_terminate_backend(pid) FROM pg_stat_activity WHERE datname = '" + database +
        "' AND pid <> pg_backend_pid()");
    const UnitRecord unit = testing::sampleUnit(1, 1234560, std::nullopt);
    EXPECT_EQ(kindOf([&] { record.add(unit); }), RecordError::Kind::Unreachable);
    EXPECT_EQ(record.add(unit), 1);
    EXPECT_EQ(record.find({}).size(), 1u);
}

// Writes every unit at once, and waits for the record by starting the server again.
class Bench : public testing::SilentFrontEnd {
public:
    explicit Bench(testing::StartedProgram& program) : program_(program) {}

    std::function<void(int unit)> beforePager = [](int) {};
    int waitsForRecord = 0;

    bool waitForPager(std::optional<int> unit, int) override {
        beforePager(*unit);
        return true;
    }
    PagerOutcome writePager() override {
        program_.app.menuCommand(element::writeToPager);
        return program_.commands.workflows().lastOutcome();
    }
    bool waitForRecord(const std::string&) override {
        ++waitsForRecord;
        TestServer::control("resume");
        return true;
    }

private:
    testing::StartedProgram& program_;
};

// The fault test: the server stops hard while unit 2's pager is verified (its end goes to
// the spool, the next unit waits for the server), and again while unit 4's pager is
// awaited (that pager is not written). Every pager written had its allocation and its row
// begun before its first byte, ends with exactly one row, and the batch goes on to its end
// without a gap or a repeat.
TEST_P(RecordServer, TheServerGoneMidBatchLosesNoUnitAndLeavesNoGap) {
    testing::StartedProgram program(SimulatedDevices::Path::UsbProgrammer);
    Production& production = program.commands.production();
    production.useSpool(folder / "spool.sqlite");
    production.open(location());
    program.m.setText(field::autoinc(1), "8");
    AddressTexts start = shownAddresses(program.m);
    start[0] = "1000000";  // far from the template's other capcodes
    showAddresses(program.m, start);
    const std::uint32_t first = 1000000;
    int writes = 0, pauses = 0;
    program.host.onLog = [&](const std::string& line) {
        if (line == "Write to Pager...") ++writes;
        if (line == "Verify OK !" && writes == 2 && pauses++ == 0) TestServer::control("pause");
    };
    Bench bench(program);
    bench.beforePager = [&](int unit) {
        if (unit == 4 && pauses++ == 1) TestServer::control("pause");
    };
    Batch batch({.base = shownAddresses(program.m), .steps = shownSteps(program.m)}, 6);
    EXPECT_EQ(BatchStation(program.app.context(), production, batch, bench, false).run(), StationStop::RecordAway);
    EXPECT_EQ(bench.waitsForRecord, 1) << "unit 3 waited for the server";
    EXPECT_EQ(writes, 3);
    EXPECT_TRUE(program.logged("Not written: the production record cannot account for this pager (" +
                               production.problem() + ")."))
        << ::testing::PrintToString(program.host.logLines);
    EXPECT_EQ(production.spooled(), 0) << "unit 2's end went to the server before unit 3";

    TestServer::control("resume");
    Batch rest({.firstUnit = 4, .base = shownAddresses(program.m), .steps = shownSteps(program.m)}, 3);
    EXPECT_EQ(BatchStation(program.app.context(), production, rest, bench, false).run(), StationStop::Done);
    EXPECT_EQ(writes, 6);

    ProductionRecord record(location());
    std::map<int, int> rows;
    for (const StoredUnit& unit : record.find({.batchId = production.batch()})) {
        if (unit.unit.operation != Operation::Write) continue;
        EXPECT_EQ(unit.unit.outcome, outcome::ok) << "unit " << *unit.unit.unitNumber;
        ++rows[*unit.unit.unitNumber];
        EXPECT_EQ(unit.unit.capcodes[0].capcode, first + 8 * std::uint32_t(*unit.unit.unitNumber - 1));
    }
    EXPECT_EQ(rows, (std::map<int, int>{{1, 1}, {2, 1}, {3, 1}, {4, 1}, {5, 1}, {6, 1}}));
    EXPECT_EQ(sql("SELECT count(*) FROM batch_units WHERE state = 'verified'"), "6");
    EXPECT_TRUE(record.allocatedUnits().empty());
}

// A read while the server is away waits in the spool, and goes to the server with the next
// push; where the spool cannot keep it either, the status log says so.
TEST_P(RecordServer, AUnitTheServerCannotTakeWaitsInTheSpool) {
    testing::StartedProgram program(SimulatedDevices::Path::UsbProgrammer);
    Production& production = program.commands.production();
    production.open(location());
    std::ofstream(folder / "file") << "in the way";
    TestServer::control("pause");
    for (const auto& spool : {folder / "file" / "spool.sqlite", folder / "spool.sqlite"}) {
        production.useSpool(spool);
        program.host.clear();
        program.app.menuCommand(element::readFromPager);
        const std::string& last = program.host.logLines.back();
        EXPECT_EQ(last.rfind(spool.parent_path() == folder ? "Kept in the spool " + spool.string() +
                                                                 " until the server takes it: the production record on "
                                                           : "Not recorded: the production record on ",
                             0),
                  0u)
            << last;
    }
    EXPECT_TRUE(production.serverAway());
    EXPECT_EQ(production.spooled(), 1);
    TestServer::control("resume");
    EXPECT_EQ(production.pushSpool(), 1);
    EXPECT_EQ(production.spooled(), 0);
    EXPECT_FALSE(production.serverAway());
    const auto units = ProductionRecord(location()).find({});
    ASSERT_EQ(units.size(), 1u);
    EXPECT_EQ(units[0].unit.operation, Operation::Read);
    EXPECT_EQ(units[0].unit.outcome, outcome::ok);
}

// Whatever bytes a text holds, the server gets valid UTF-8 without NUL, and the same bytes
// come back; valid UTF-8 goes as it is.
TEST(ServerText, EveryByteStringGoesAndComesBack) {
    std::mt19937 random(11);
    for (int round = 0; round < 2000; ++round) {
        std::string bytes(random() % 24, '\0');
        for (char& byte : bytes) byte = static_cast<char>(random() % 4 ? random() % 256 : 0xEF - random() % 3);
        const std::string sent = toServerText(bytes);
        EXPECT_EQ(sent.find('\0'), std::string::npos);
        EXPECT_EQ(fromServerText(sent), bytes);
        EXPECT_EQ(fromServerText(toServerText(sent)), sent);
    }
    for (const std::string text : {"Café", "日本", "plain", "\xF0\x9F\x93\x9F"}) EXPECT_EQ(toServerText(text), text);
    // A Latin-1 byte, a NUL, and a character of the mapped range itself.
    EXPECT_EQ(toServerText(std::string("Caf\xE9\0\xEF\x9C\x80", 8)),
              "Caf\xEF\x9F\xA9\xEF\x9C\x80\xEF\x9F\xAF\xEF\x9E\x9C\xEF\x9E\x80");
}

TEST(RecordLocation, NamesAServerWithoutItsPassword) {
    struct Case {
        const char* text;
        bool server;
        const char* shown;
    };
    const Case cases[] = {
        {"/srv/record.sqlite", false, "/srv/record.sqlite"},
        {"./a=b.sqlite", false, "./a=b.sqlite"},
        {"postgresql://bench:s3cret@db.shop:5433/production?sslmode=require", true,
         "postgresql://db.shop:5433/production"},
        {"postgres://db/production", true, "postgresql://db/production"},
        {"host=/run/pg dbname=production password='s3cret' user=bench", true, "postgresql:///production?host=/run/pg"},
        {"service=shop", true, "service=shop"},
    };
    for (const Case& c : cases) {
        const RecordLocation location = RecordLocation::parse(c.text);
        EXPECT_EQ(location.onServer(), c.server) << c.text;
        EXPECT_EQ(location.shown(), c.shown) << c.text;
        EXPECT_EQ(location.problem(), "") << c.text;
        EXPECT_EQ(location.withoutPassword(c.text).find("s3cret"), std::string::npos) << c.text;
        const std::string masked = location.withPasswordMasked(c.text);
        EXPECT_EQ(masked.size(), std::string(c.text).size());
        EXPECT_EQ(masked.find("s3cret"), std::string::npos) << c.text;
    }
    const RecordLocation broken = RecordLocation::parse("postgresql://bench:s3cret@db/production?nosuch=1");
    EXPECT_NE(broken.problem(), "");
    EXPECT_EQ(broken.problem().find("s3cret"), std::string::npos) << broken.problem();
    EXPECT_EQ(kindOf([&] { ProductionRecord record(broken); }), RecordError::Kind::CannotOpen);
}

}  // namespace
}  // namespace pagerprog
