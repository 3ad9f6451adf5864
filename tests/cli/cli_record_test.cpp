// pagerprog-cli with the production record on the test cluster's server: the administrator's
// record setup, copy, sync and status; benches joining one batch; a unit a bench left
// given back; and each way the server or its record can refuse, said before any pager is
// touched and never with a password.
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>

#include <chrono>
#include <fstream>
#include <thread>

#include "support/cli_run.h"
#include "support/record_fixture.h"

namespace {

using cli_run::CliRun;
using pagerprog::testing::TestServer;
namespace fs = std::filesystem;

class CliRecord : public cli_run::CliFixture {
protected:
    void SetUp() override {
        CliFixture::SetUp();
        if (!TestServer::available()) GTEST_SKIP() << "no test server: run through ctest";
        const std::string name = "pagerprog_cli_" + std::to_string(::getpid());
        TestServer::sql("postgres", "CREATE DATABASE " + name);
        database = name;
        std::string edits;
        for (int slot = 1; slot <= 8; ++slot)
            edits += " address" + std::to_string(slot) + "=" + std::to_string(1000000 + 100000 * (slot - 1));
        ASSERT_EQ(run("new -o " + path("a.eep") + edits).status, 0);
    }
    void TearDown() override {
        if (!database.empty()) TestServer::sql("postgres", "DROP DATABASE IF EXISTS " + database + " WITH (FORCE)");
        CliFixture::TearDown();
    }

    std::string uri(const std::string& login = "postgres") const {
        const auto socket = fs::canonical(std::getenv("PAGERPROG_TEST_POSTGRES")).string();
        return "postgresql://" + login + "@/" + database + "?host=" + socket;
    }
    // --db for the server, as a shell takes it.
    std::string db(const std::string& login = "postgres") const { return "--db '" + uri(login) + "' "; }
    std::string sql(const std::string& statement) const { return TestServer::sql(database, statement); }
    std::string bench(const std::string& pager) const {
        return db() + "--simulate usb:" + path(pager) + " write " + path("a.eep") + " ";
    }

    // Starts a batch of two pagers that waits for Enter before the second, its standard
    // input a pipe kept open; returns once it waits (with unit 2 allocated), or gives up.
    pid_t startWaiting(const std::string& args) {
        const std::string input = path("input");
        ::mkfifo(input.c_str(), 0600);
        fs::remove(path("err"));
        const pid_t pid = ::fork();
        if (pid == 0) {
            const std::string command =
                "exec " + commandLine(args + " --count 2") + " <" + input + " >" + path("out") + " 2>" + path("err");
            ::execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
            ::_exit(127);
        }
        input_ = ::open(input.c_str(), O_WRONLY);
        for (int i = 0; i < 400 && slurp(path("err")).find("Connect ") == std::string::npos; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(25));
        return pid;
    }
    void kill(pid_t pid) {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, nullptr, 0);
        ::close(input_);
    }

    std::string database;
    int input_ = -1;
};

TEST_F(CliRecord, TheAdministratorSetsUpCopiesAndLooks) {
    CliRun script = run("record setup --print-sql");
    EXPECT_EQ(script.status, 0);
    for (const char* part :
         {"BEGIN;\n", "CREATE TABLE units (", "CREATE TABLE capcode_claims (", "CREATE ROLE pagerprog_bench NOLOGIN",
          "GRANT SELECT, INSERT, UPDATE ON batch_units", "COMMIT;\n"})
        EXPECT_NE(script.out.find(part), std::string::npos) << part;
    EXPECT_EQ(script.out.find("UPDATE ON units"), std::string::npos);

    CliRun early = run(db() + "log");
    EXPECT_EQ(early.status, 1);
    EXPECT_NE(early.err.find("holds no production record yet: its administrator sets it up with pagerprog-cli record "
                             "setup --db postgresql:///" +
                             database),
              std::string::npos)
        << early.err;
    CliRun setup = run(db() + "record setup");
    EXPECT_EQ(setup.status, 0) << setup.err;
    EXPECT_NE(setup.out.find(": set up at schema 4; benches log in as members of the role pagerprog_bench"),
              std::string::npos)
        << setup.out;
    EXPECT_NE(run(db() + "record setup").out.find(": already at schema 4"), std::string::npos);

    // A bench's own file, copied in twice: each unit once, naming its bench and row.
    ASSERT_EQ(
        run("--simulate usb:" + path("pager.bin") + " write " + path("a.eep") + " --count 2 autoinc1=8", "\n").status,
        0);
    const std::string file = path("data") + "/pagerprog/production.sqlite";
    EXPECT_EQ(run(db() + "record copy --from " + file).out,
              "copied 2 units from " + file + " into postgresql:///" + database +
                  "?host=" + fs::canonical(std::getenv("PAGERPROG_TEST_POSTGRES")).string() + "\n");
    EXPECT_NE(run(db() + "record copy --from " + file).out.find("copied 0 units"), std::string::npos);
    const std::string copied = run(db() + "log --format csv").out;
    EXPECT_NE(copied.find(":" + file + ",1,"), std::string::npos) << copied;
    EXPECT_NE(copied.find(":" + file + ",2,"), std::string::npos) << copied;

    CliRun status = run(db() + "record status");
    EXPECT_EQ(status.status, 0) << status.err;
    EXPECT_NE(status.out.find(" (server)\nspool: " + path("data") +
                              "/pagerprog/spool.sqlite, 0 units waiting\n"
                              "schema: 4\nunits: 2\nallocated without a result: 0\n"),
              std::string::npos)
        << status.out;
    EXPECT_NE(run(db() + "record sync").out.find("pushed 0 units from the spool"), std::string::npos);
    EXPECT_EQ(run("record status").out,
              "record: " + file + " (file)\nschema: 4\nunits: 2\nallocated without a result: 0\n");
}

// A second bench joins the batch the first one started: the same capcode plan, the units
// after the first's, the batch's edits and steps; another settings file or edits of its
// own are refused.
TEST_F(CliRecord, BenchesShareOneBatch) {
    ASSERT_EQ(run(db() + "record setup").status, 0);
    CliRun first = run(bench("one.bin") + "--count 2 autoinc1=8 hellomsg1=Depot", "\n");
    ASSERT_EQ(first.status, 0) << first.err;
    CliRun joined = run(bench("two.bin") + "--join 1 --count 2", "\n");
    ASSERT_EQ(joined.status, 0) << joined.err;
    EXPECT_NE(joined.err.find("batch 1 joined: 2 pagers to take"), std::string::npos) << joined.err;
    EXPECT_NE(joined.out.find("unit 3: address1=1000016 "), std::string::npos) << joined.out;
    EXPECT_NE(joined.out.find("unit 4: address1=1000024 "), std::string::npos) << joined.out;
    EXPECT_EQ(valueOf(run("show " + path("two.bin")).out, "hellomsg1").rfind("Depot ", 0), 0u) << "the batch's edits";

    ASSERT_EQ(run("edit " + path("a.eep") + " -o " + path("b.eep") + " hellomsg2=Other").status, 0);
    CliRun otherFile = run(db() + "--simulate usb:" + path("three.bin") + " write " + path("b.eep") + " --join 1");
    EXPECT_EQ(otherFile.status, 1);
    EXPECT_NE(otherFile.err.find("refused: batch 1 was started with settings of SHA-256 "), std::string::npos)
        << otherFile.err;
    EXPECT_NE(otherFile.err.find(path("b.eep") + " has SHA-256 "), std::string::npos) << otherFile.err;
    CliRun ownEdits = run(bench("three.bin") + "--join 1 autoinc1=16");
    EXPECT_EQ(ownEdits.status, 1);
    EXPECT_NE(ownEdits.err.find("would change them"), std::string::npos) << ownEdits.err;
    EXPECT_FALSE(fs::exists(path("three.bin")));
    EXPECT_EQ(run(bench("three.bin") + "--join 1 --resume 1").status, 2);
    EXPECT_EQ(sql("SELECT count(DISTINCT capcode) FROM unit_slots s JOIN units u ON u.id = s.unit_id "
                  "WHERE s.slot = 1 AND u.batch_id = 1"),
              "4");
}

// A bench killed while it waited for its pager leaves its unit allocated: the log says so,
// and the unit goes back to the batch by hand, or with the next batch this computer starts.
TEST_F(CliRecord, AUnitABenchLeftIsGivenBack) {
    ASSERT_EQ(run(db() + "record setup").status, 0);
    // The first bench writes unit 1 and waits holding unit 2; the next, joining, writes the
    // unit given back and waits holding unit 3.
    for (int round = 0; round < 2; ++round) {
        const pid_t waiting = startWaiting(bench("one.bin") + (round == 0 ? "autoinc1=8" : "--join 1"));
        EXPECT_NE(slurp(path("err"))
                      .find(round == 0 ? "Connect pager 2 of 2 and press Enter"
                                       : "Connect the pager of unit 3 of batch 1 and press Enter"),
                  std::string::npos)
            << slurp(path("err"));
        const std::string held = "unit " + std::to_string(2 + round) + " of batch 1";
        CliRun busy = run(db() + "batch release " + std::to_string(2 + round) + " --batch 1");
        EXPECT_EQ(busy.status, 1);
        EXPECT_NE(busy.err.find("refused: " + held + " is being programmed by process "), std::string::npos)
            << busy.err;
        kill(waiting);
        const std::string log = run(db() + "log").out;
        EXPECT_NE(log.find("allocated without a result: " + held + " to "), std::string::npos) << log;
        if (round == 1) continue;
        CliRun given = run(db() + "batch release 2 --batch 1");
        EXPECT_EQ(given.status, 0) << given.err;
        EXPECT_NE(given.out.find(held + " given back; it was allocated to "), std::string::npos) << given.out;
        EXPECT_EQ(run(db() + "batch release 2 --batch 1").status, 1);
    }
    // Unit 3, whose bench is gone, is given back as the next batch here starts.
    CliRun taken = run(bench("one.bin") + "--join 1 --count 2", "\n");
    EXPECT_NE(taken.out.find("unit 3: address1=1000016 "), std::string::npos) << taken.out;
    EXPECT_NE(taken.out.find("unit 4: address1=1000024 "), std::string::npos) << taken.out;
    EXPECT_EQ(run(db() + "batch release 1").status, 2);
}

// Each refused with its own words before any pager is touched; no password in any of them,
// nor in what ps shows of a running bench.
TEST_F(CliRecord, RefusedBeforeAnyPagerIsTouched) {
    ASSERT_EQ(run(db() + "record setup").status, 0);
    TestServer::sql("postgres", "DROP ROLE IF EXISTS pagerprog_password_test");
    sql("CREATE ROLE pagerprog_password_test LOGIN PASSWORD 'right-one' IN ROLE pagerprog_bench");
    sql("CREATE ROLE " + database + "_none LOGIN");
    ASSERT_EQ(run("new -o " + path("old.eep")).status, 0);
    TestServer::sql("postgres", "CREATE DATABASE " + database + "_empty");
    const std::string empty = "--db 'postgresql://postgres@/" + database +
                              "_empty?host=" + fs::canonical(std::getenv("PAGERPROG_TEST_POSTGRES")).string() + "' ";
    struct Case {
        std::string args, environment, inErr;
    };
    const std::string write = "--simulate usb:" + path("fresh.bin") + " write " + path("a.eep");
    const Case cases[] = {
        {"--db 'postgresql://bench:s3cret@db.invalid/x?nosuch=1' " + write, "",
         "the production record server's connection string does not parse: invalid URI query parameter"},
        {db("pagerprog_password_test") + write, "PGPASSWORD=wrong-one",
         "refused the connection: connection to server on socket"},
        {empty + write, "", "holds no production record yet"},
        {db(database + "_none") + write, "", "refused: permission denied for table pagerprog_schema"},
        {"--db 'postgresql:///x?host=" + path("nowhere") + "' " + write, "", "cannot be reached: connection to server"},
        {"", "PAGERPROG_DB='postgresql:///x?host=" + path("nowhere") + "'", "cannot be reached"},
    };
    for (const Case& c : cases) {
        CliRun r = run(c.args.empty() ? write : c.args, "", c.environment);
        EXPECT_EQ(r.status, 1) << c.args << "\n" << r.err;
        EXPECT_NE(r.err.find(c.inErr), std::string::npos) << c.args << "\n" << r.err;
        for (const char* secret : {"s3cret", "right-one", "wrong-one"})
            EXPECT_EQ(r.err.find(secret), std::string::npos) << secret << " in\n" << r.err;
    }
    TestServer::sql("postgres", "DROP DATABASE " + database + "_empty");
    sql("UPDATE pagerprog_schema SET version = 5");
    EXPECT_NE(run(bench("fresh.bin")).err.find("was written by a newer pagerprog (schema 5, this one knows 4)"),
              std::string::npos);
    EXPECT_FALSE(fs::exists(path("fresh.bin")));

    // The password of a --db that holds one is gone from the arguments while the bench works.
    sql("UPDATE pagerprog_schema SET version = 4");
    const pid_t waiting = startWaiting("--db 'postgresql://pagerprog_password_test:right-one@/" + database +
                                       "?host=" + fs::canonical(std::getenv("PAGERPROG_TEST_POSTGRES")).string() +
                                       "' --simulate usb:" + path("pager.bin") + " write " + path("a.eep"));
    const std::string arguments = slurp("/proc/" + std::to_string(waiting) + "/cmdline");
    kill(waiting);
    EXPECT_NE(slurp(path("err")).find("Connect pager 2 of 2 and press Enter"), std::string::npos) << slurp(path("err"));
    EXPECT_NE(arguments.find("pagerprog_password_test:*********@"), std::string::npos) << arguments;
}

}  // namespace
