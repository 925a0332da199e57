// The journal as files: a journal made with its tape and linked to the one before, steps
// appended once and only once, a torn end moved aside, the lock, a journal that cannot be
// appended to, a full disk; and the check that names what happened to a damaged journal.
#include "shared/records/journal.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "shared/base/errors.h"
#include "shared/records/journal_check.h"
#include "tests/file_size_limit.h"
#include "tests/temp_site_fixture.h"
#include "tests/test_util.h"

namespace velp {
namespace {

namespace fs = std::filesystem;
using R = JournalRecord;
using H = JournalHeader;
using K = JournalKind;

constexpr LocalTime kEvening{2026, 12, 23, 19, 45, 3};

// A site in a fresh directory with a tapes folder; journals are named by their tapes.
class JournalTest : public testing::TempSiteFixture {
 protected:
  void SetUp() override { fs::create_directory(dir_ + "/tapes"); }

  std::string Tape(const std::string& name) { return "tapes\\" + name; }
  std::string JournalFile(const std::string& tape) {
    return dir_ + "/tapes/" + tape.substr(0, tape.find('.')) + ".JNL";
  }
  std::string Bytes(const std::string& tape) { return testing::ReadFileBytes(JournalFile(tape)); }
  void PutBytes(const std::string& tape, const std::string& bytes) {
    testing::WriteFileBytes(JournalFile(tape), bytes);
  }

  // The journal of `tape`, linked to `previous`, with its opening record.
  Journal Make(const std::string& tape, const std::string& previous = "") {
    const JournalEntry opened = JournalEntry(K::kTapeOpened).Operator(1).Amount(10000).Text(tape);
    Journal::Created made = Journal::Create(Tape(tape), previous.empty() ? "" : Tape(previous),
                                            "BAR 1", kEvening, std::span(&opened, 1));
    return std::move(made.journal);
  }

  static JournalStep Step(std::initializer_list<JournalEntry> entries) {
    return JournalStep(entries, "BAR 1", kEvening);
  }
  static JournalStep NoSale(int op) {
    return Step({JournalEntry(K::kDrawerKick).Operator(op).Reason(DrawerReason::kNoSale)});
  }

  JournalCheck Check(const std::string& tape) {
    return CheckJournal(ParseJournal(AsBytes(Bytes(tape)), tape.substr(0, 7) + ".JNL"));
  }

  static std::span<const uint8_t> AsBytes(const std::string& s) {
    return {reinterpret_cast<const uint8_t*>(s.data()), s.size()};
  }

  // stat.dat naming `tape`, put in place by a rename, so a reader never sees it half written.
  void PutStatus(const std::string& tape) {
    testing::WriteStatus(dir_ + "/stat.new", tape, 1, 1);
    fs::rename(dir_ + "/stat.new", dir_ + "/stat.dat");
  }
};

R RecordOf(const std::string& bytes, long n) {
  return testing::RecordAt<R>(bytes, n + 1);  // record n follows the header
}

TEST(JournalNameTest, TheTapesNameWithItsOwnSuffix) {
  const struct {
    const char* tape;
    const char* journal;
  } rows[] = {
      {"C:\\TAPES\\a122326.TAP", "C:\\TAPES\\a122326.JNL"},
      {"tapes/b031496.XXX", "tapes/b031496.JNL"},
      {"a122326", "a122326.JNL"},
      {"C:\\DAY.1\\tape", "C:\\DAY.1\\tape.JNL"},
      {"odd.jnl", "odd.jnl.JNL"},  // never the tape itself
  };
  for (const auto& row : rows) EXPECT_EQ(JournalName(row.tape), row.journal) << row.tape;
}

TEST(JournalCentsTest, AmountsAsTheStationShowsThem) {
  const struct {
    const char* name;
    float value;
    int64_t cents;
  } rows[] = {
      {"whole", 12, 1200},
      {"single just below", 2.12f, 212},
      {"half away from zero", 2.675f, 268},
      {"negative half", -2.675f, -268},
      {"below a cent", 0.004f, 0},
      {"large", 1234567.0f, 123456700},
  };
  for (const auto& row : rows) EXPECT_EQ(CentsOf(row.value), row.cents) << row.name;
  EXPECT_EQ(CentsOf(0.1 + 0.2), 30);
  EXPECT_EQ(testing::ErrorOf([] { (void)CentsOf(1e30); }), kErrOverflow);
}

TEST_F(JournalTest, MadeWithItsTapeAndLinkedToTheOneBefore) {
  Journal first = Make("a122226.TAP");
  const JournalAppend done = first.Append(NoSale(3));
  EXPECT_EQ(done.first, 2u);
  EXPECT_EQ(done.last, 2u);
  EXPECT_EQ(first.LastSequence(), 2u);
  Make("a122326.TAP", "a122226.TAP");

  const std::string a = Bytes("a122226.TAP");
  const std::string b = Bytes("a122326.TAP");
  ASSERT_EQ(a.size(), 3 * kJournalRecordSize);
  ASSERT_EQ(b.size(), 2 * kJournalRecordSize);
  const H ha = testing::RecordAt<H>(a, 1);
  EXPECT_EQ(ha.Text(H::kMagic), "VELPJNL ");
  EXPECT_EQ(ha.Unsigned(H::kVersion), 1u);
  EXPECT_EQ(ha.Text(H::kTapeName), "a122226.TAP ");
  EXPECT_EQ(ha.Text(H::kCreated), "20261223194503");
  EXPECT_EQ(testing::RecordBytes(ha).substr(H::kPreviousJournal.offset, 12), std::string(12, ' '));
  EXPECT_EQ(ha.Unsigned(H::kPreviousSequence), 0u);
  EXPECT_EQ(StoredChain(ha.bytes), ChainValue(Sha256Digest{}, ha.bytes));

  // The new journal's header carries the last sequence number and chain value of the one
  // before, and its chain starts from that value.
  const H hb = testing::RecordAt<H>(b, 1);
  EXPECT_EQ(hb.Text(H::kPreviousJournal), "a122226.JNL ");
  EXPECT_EQ(hb.Unsigned(H::kPreviousSequence), 2u);
  const Sha256Digest last_a = StoredChain(RecordOf(a, 2).bytes);
  EXPECT_EQ(testing::RecordBytes(hb).substr(H::kPreviousChain.offset, 32),
            std::string(last_a.begin(), last_a.end()));
  EXPECT_EQ(StoredChain(hb.bytes), ChainValue(last_a, hb.bytes));

  const R opening = RecordOf(b, 1);
  EXPECT_EQ(opening.Unsigned(R::kSequence), 1u);
  EXPECT_EQ(opening.Kind(), K::kTapeOpened);
  EXPECT_EQ(opening.Signed(R::kAmount), 10000);
  EXPECT_EQ(opening.Text(R::kStation).substr(0, 6), "BAR 1 ");
  const R kick = RecordOf(a, 2);
  EXPECT_EQ(kick.Kind(), K::kDrawerKick);
  EXPECT_EQ(kick.Unsigned(R::kDetail), static_cast<uint16_t>(DrawerReason::kNoSale));
  EXPECT_EQ(kick.Unsigned(R::kOperator), 3u);
  EXPECT_EQ(StoredChain(kick.bytes), ChainValue(StoredChain(RecordOf(a, 1).bytes), kick.bytes));

  const JournalContents ja = ReadJournal(JournalFile("a122226.TAP"));
  const JournalContents jb = ReadJournal(JournalFile("a122326.TAP"));
  EXPECT_TRUE(CheckJournal(ja).ok()) << CheckJournal(ja).message;
  EXPECT_TRUE(CheckJournal(jb).ok()) << CheckJournal(jb).message;
  EXPECT_TRUE(CheckLink(ja, nullptr).ok());
  EXPECT_TRUE(CheckLink(jb, &ja).ok()) << CheckLink(jb, &ja).message;
  EXPECT_EQ(PreviousJournalName(jb), "a122226.JNL");
}

TEST_F(JournalTest, EntriesFillTheirFields) {
  Journal j = Make("a122326.TAP");
  j.Append(Step({JournalEntry(K::kTabPayment)
                     .Operator(7)
                     .Check(41)
                     .Table(12)
                     .Amount(2550)
                     .Tendered(3000)
                     .Tip(300)
                     .Change(150)
                     .Text("VISA"),
                 JournalEntry(K::kOperatorChange)
                     .Subject(9)
                     .Detail(static_cast<uint16_t>(OperatorAction::kChange) | kChangedPassword)
                     .Quantity(3)
                     .NewQuantity(2)
                     .Text("Jo")}));
  const std::string bytes = Bytes("a122326.TAP");
  const R pay = RecordOf(bytes, 2);
  EXPECT_EQ(pay.Unsigned(R::kOperator), 7u);
  EXPECT_EQ(pay.Signed(R::kCheck), 41);
  EXPECT_EQ(pay.Signed(R::kTable), 12);
  EXPECT_EQ(pay.Signed(R::kAmount), 2550);
  EXPECT_EQ(pay.Signed(R::kTendered), 3000);
  EXPECT_EQ(pay.Signed(R::kTip), 300);
  EXPECT_EQ(pay.Signed(R::kChange), 150);
  EXPECT_EQ(pay.Text(R::kText).substr(0, 5), "VISA ");
  EXPECT_EQ(pay.Unsigned(R::kPart), 1u);
  EXPECT_EQ(pay.Unsigned(R::kParts), 2u);
  const R change = RecordOf(bytes, 3);
  EXPECT_EQ(change.Unsigned(R::kStepId), pay.Unsigned(R::kStepId));
  EXPECT_EQ(change.Unsigned(R::kPart), 2u);
  EXPECT_EQ(change.Unsigned(R::kSubject), 9u);
  EXPECT_EQ(change.Unsigned(R::kDetail), 0x202u);
  EXPECT_EQ(change.Signed(R::kNewQuantity), 2);
  // A value past its field is refused when the step is made, before anything is written.
  EXPECT_EQ(testing::ErrorOf([] { (void)NoSale(70000); }), kErrOverflow);
  EXPECT_EQ(testing::ErrorOf([] { (void)Step({JournalEntry(K::kVoid).Table(40000)}); }),
            kErrOverflow);
}

TEST_F(JournalTest, AStepMadeAheadIsAppendedOnce) {
  Journal j = Make("a122326.TAP");
  const JournalStep payment = Step({JournalEntry(K::kTabPayment).Check(41).Amount(900),
                                    JournalEntry(K::kDrawerKick).Reason(DrawerReason::kPayment),
                                    JournalEntry(K::kSignOff).Operator(2)});
  // Kept in a redo record and read back.
  const std::optional<JournalStep> kept = JournalStep::FromBytes(payment.Bytes());
  ASSERT_TRUE(kept);
  EXPECT_EQ(kept->Bytes(), payment.Bytes());
  std::vector<uint8_t> damaged = payment.Bytes();
  damaged.pop_back();
  EXPECT_FALSE(JournalStep::FromBytes(damaged));
  damaged = payment.Bytes();
  damaged[R::kPart.offset] = 3;  // part 3 of 3 in first place
  EXPECT_FALSE(JournalStep::FromBytes(damaged));

  const uint32_t before = j.LastSequence();
  const JournalAppend first = j.AppendOnce(*kept, before);
  EXPECT_EQ(first.first, 2u);
  EXPECT_EQ(first.last, 4u);
  const std::string done = Bytes("a122326.TAP");

  // Applied again (a restart that completes the payment): nothing written, with or without
  // the bound, even with another program's record after it.
  EXPECT_TRUE(j.AppendOnce(*kept, before).already);
  j.Append(NoSale(5));
  const std::string after_other = Bytes("a122326.TAP");
  EXPECT_TRUE(j.AppendOnce(*kept).already);
  EXPECT_EQ(Bytes("a122326.TAP"), after_other);

  // A power cut kept the first part only, and velpoper wrote after it: the rest is appended.
  PutBytes("a122326.TAP", done.substr(0, 3 * kJournalRecordSize));
  j.Append(NoSale(5));
  EXPECT_FALSE(Check("a122326.TAP").ok());  // the step is cut short until it is completed
  const JournalAppend rest = j.AppendOnce(*kept, before);
  EXPECT_FALSE(rest.already);
  EXPECT_EQ(rest.first, 4u);
  EXPECT_EQ(rest.last, 5u);
  const std::string bytes = Bytes("a122326.TAP");
  EXPECT_EQ(RecordOf(bytes, 4).Unsigned(R::kPart), 2u);
  EXPECT_EQ(RecordOf(bytes, 5).Unsigned(R::kPart), 3u);
  EXPECT_TRUE(Check("a122326.TAP").ok()) << Check("a122326.TAP").message;
}

TEST_F(JournalTest, ATornEndIsMovedAsideOnceAndTheAppendVerifies) {
  Journal j = Make("a122326.TAP");
  j.Append(NoSale(3));
  const std::string whole = Bytes("a122326.TAP");
  const std::string torn(100, '\x5a');
  PutBytes("a122326.TAP", whole + torn);
  const JournalCheck damaged = Check("a122326.TAP");
  EXPECT_EQ(damaged.fault, JournalFault::kCutShort);
  EXPECT_EQ(damaged.place, 3);
  EXPECT_NE(damaged.message.find("a122326.JNL: record 3: cut short"), std::string::npos)
      << damaged.message;

  const JournalAppend done = j.Append(NoSale(4));
  EXPECT_EQ(done.torn_bytes, 100);
  EXPECT_EQ(done.first, 3u);
  EXPECT_EQ(testing::ReadFileBytes(JournalFile("a122326.TAP") + ".torn"), torn);
  EXPECT_EQ(Bytes("a122326.TAP").substr(0, whole.size()), whole);
  EXPECT_TRUE(Check("a122326.TAP").ok()) << Check("a122326.TAP").message;
  EXPECT_EQ(j.Append(NoSale(4)).torn_bytes, 0);  // said once

  // Torn again, and stopped once the bytes were in the .torn file but before the cut: they
  // are not put there twice.
  const std::string now = Bytes("a122326.TAP");
  const std::string torn2(30, '\x33');
  PutBytes("a122326.TAP", now + torn2);
  testing::WriteFileBytes(JournalFile("a122326.TAP") + ".torn", torn + torn2);
  EXPECT_EQ(j.Append(NoSale(4)).torn_bytes, 30);
  EXPECT_EQ(testing::ReadFileBytes(JournalFile("a122326.TAP") + ".torn"), torn + torn2);
  EXPECT_TRUE(Check("a122326.TAP").ok()) << Check("a122326.TAP").message;
}

TEST_F(JournalTest, AnotherAppenderHoldsTheLock) {
  Journal j = Make("a122326.TAP");
  const std::string before = Bytes("a122326.TAP");
  const int other = open(JournalFile("a122326.TAP").c_str(), O_RDWR);
  ASSERT_GE(other, 0);
  struct flock lk {};
  lk.l_type = F_WRLCK;
  ASSERT_EQ(fcntl(other, F_OFD_SETLK, &lk), 0);
  EXPECT_EQ(testing::ErrorOf([&] { j.Append(NoSale(3)); }), kErrFileHeld);
  PutStatus("a122326.TAP");
  EXPECT_EQ(testing::ErrorOf([&] { (void)AppendToCurrent("tapes\\", NoSale(3), 0); }),
            kErrFileHeld);
  // A reader that waits for the appends does not read while one is made; once it is done, it
  // reads the journal as the append left it.
  const std::string path = JournalFile("a122326.TAP");
  EXPECT_EQ(testing::ErrorOf([&] { (void)ReadJournalBetweenAppends(path, 0); }), kErrFileHeld);
  EXPECT_EQ(Bytes("a122326.TAP"), before);
  std::string read;
  std::thread reader([&] { read = ReadJournalBetweenAppends(path, 10000); });
  const std::string with_record = before + std::string(kJournalRecordSize, 'r');
  PutBytes("a122326.TAP", with_record);
  close(other);
  reader.join();
  EXPECT_EQ(read, with_record);
  PutBytes("a122326.TAP", before);
  EXPECT_EQ(j.Append(NoSale(3)).first, 2u);
  EXPECT_EQ(ReadJournalBetweenAppends(path, 0), Bytes("a122326.TAP"));
  EXPECT_EQ(testing::ErrorOf([&] { (void)ReadJournalBetweenAppends(dir_ + "/tapes/none.JNL", 0); }),
            kErrFileNotFound);
}

TEST_F(JournalTest, ThePreviousJournalStaysLockedUntilStatNamesTheNewTape) {
  Make("a122226.TAP");
  PutStatus("a122226.TAP");
  Journal::Created made =
      Journal::Create(Tape("a122326.TAP"), Tape("a122226.TAP"), "BAR 1", kEvening);
  const std::string old_before = Bytes("a122226.TAP");
  // velpoper read stat.dat before the new tape was named there, and waits for the old
  // journal's lock; once it holds it, stat.dat names the new tape, and it writes there.
  std::optional<JournalAppend> written;
  std::thread velpoper([&] { written = AppendToCurrent("tapes\\", NoSale(9), 20000); });
  PutStatus("a122326.TAP");
  made.previous.Release();
  velpoper.join();
  ASSERT_TRUE(written);
  EXPECT_EQ(written->first, 1u);
  EXPECT_EQ(Bytes("a122226.TAP"), old_before);
  const JournalContents old_j = ReadJournal(JournalFile("a122226.TAP"));
  const JournalContents new_j = ReadJournal(JournalFile("a122326.TAP"));
  EXPECT_EQ(new_j.records.size(), 1u);
  EXPECT_TRUE(CheckLink(new_j, &old_j).ok()) << CheckLink(new_j, &old_j).message;
}

TEST_F(JournalTest, NothingIsWrittenWhereThereIsNoJournalOrNoStatus) {
  EXPECT_FALSE(Journal::Open(Tape("a122326.TAP")));
  EXPECT_FALSE(AppendToCurrent("tapes\\", NoSale(3)));  // no stat.dat
  PutStatus("a122326.TAP");
  EXPECT_FALSE(AppendToCurrent("tapes\\", NoSale(3)));  // a tape without a journal
  EXPECT_FALSE(fs::exists(JournalFile("a122326.TAP")));
  // A new tape after an older one without a journal links to nothing.
  Make("a122426.TAP", "a122326.TAP");
  const JournalContents j = ReadJournal(JournalFile("a122426.TAP"));
  EXPECT_EQ(PreviousJournalName(j), "");
  EXPECT_TRUE(CheckLink(j, nullptr).ok());
}

TEST_F(JournalTest, AJournalThatCannotBeAppendedToIsRefusedUntouched) {
  Journal j = Make("a122326.TAP");
  const std::string good = Bytes("a122326.TAP");
  const struct {
    const char* name;
    std::string bytes;
    const char* why;
  } rows[] = {
      {"no whole header", good.substr(0, 100), "no whole header"},
      {"not a journal", "NOTAJRNL" + good.substr(8), "not a journal"},
      {"unknown version", good.substr(0, 8) + "\x07" + good.substr(9), "journal version 7"},
      {"other record size", good.substr(0, 10) + std::string("\x00\x02", 2) + good.substr(12),
       "of 512-byte records"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    PutBytes("a122326.TAP", row.bytes);
    const JournalAppend done = j.Append(NoSale(3));
    EXPECT_NE(done.refused.find(row.why), std::string::npos) << done.refused;
    EXPECT_EQ(done.first, 0u);
    EXPECT_EQ(Bytes("a122326.TAP"), row.bytes);
  }
}

TEST_F(JournalTest, ACreateStoppedBeforeTheTapeWasNamedIsMadeAnew) {
  Make("a122226.TAP");
  Make("a122326.TAP", "a122226.TAP");
  // The opening was stopped and runs again: its journal is made anew, the link fresh.
  Journal(*Journal::Open(Tape("a122226.TAP"))).Append(NoSale(3));
  Make("a122326.TAP", "a122226.TAP");
  const JournalContents a = ReadJournal(JournalFile("a122226.TAP"));
  const JournalContents b = ReadJournal(JournalFile("a122326.TAP"));
  EXPECT_EQ(b.records.size(), 1u);
  EXPECT_TRUE(CheckLink(b, &a).ok()) << CheckLink(b, &a).message;
  // One that holds more than its opening is never written over.
  Journal(*Journal::Open(Tape("a122326.TAP"))).Append(NoSale(3));
  const std::string kept = Bytes("a122326.TAP");
  EXPECT_EQ(testing::ErrorOf([&] { Make("a122326.TAP", "a122226.TAP"); }), kErrAccess);
  EXPECT_EQ(Bytes("a122326.TAP"), kept);
}

TEST_F(JournalTest, ALinkOutOfTheSiteIsRefusedAndOneWithinItFollowed) {
  testing::TempDir outside("velp-journal-outside");
  testing::WriteFileBytes(outside.path() + "/a122326.JNL", "");
  fs::create_symlink(outside.path() + "/a122326.JNL", JournalFile("a122326.TAP"));
  EXPECT_EQ(testing::ErrorOf([&] { (void)Journal::Open(Tape("a122326.TAP")); }), kErrAccess);
  EXPECT_EQ(testing::ErrorOf([&] { Make("a122326.TAP"); }), kErrAccess);
  EXPECT_EQ(testing::ReadFileBytes(outside.path() + "/a122326.JNL"), "");
  // The .torn file beside a journal is a file of the site too.
  Journal j = Make("a122426.TAP");
  PutBytes("a122426.TAP", Bytes("a122426.TAP") + "torn");
  fs::create_symlink(outside.path() + "/x", JournalFile("a122426.TAP") + ".torn");
  EXPECT_EQ(testing::ErrorOf([&] { j.Append(NoSale(3)); }), kErrAccess);
  EXPECT_FALSE(fs::exists(outside.path() + "/x"));

  // Within the site: the journal is where the link leads.
  fs::create_directory(dir_ + "/archive");
  fs::remove(JournalFile("a122326.TAP"));
  fs::create_symlink(dir_ + "/archive/a122326.JNL", JournalFile("a122326.TAP"));
  Make("a122326.TAP");
  EXPECT_EQ(Journal::Open(Tape("a122326.TAP"))->Append(NoSale(3)).first, 2u);
  EXPECT_TRUE(CheckJournal(ReadJournal(dir_ + "/archive/a122326.JNL")).ok());
}

TEST_F(JournalTest, AWriteThatFailsLeavesTheJournalAsItWas) {
  Journal j = Make("a122326.TAP");
  j.Append(NoSale(3));
  const std::string before = Bytes("a122326.TAP");
  const JournalStep three = Step({JournalEntry(K::kVoid).Amount(500).Quantity(2),
                                  JournalEntry(K::kVoidLine).Amount(300).Text("Pint"),
                                  JournalEntry(K::kVoidLine).Amount(200).Text("Crisps")});
  {
    // Room for one record and a bit: the write of three is cut short and refused.
    testing::ScopedFileSizeLimit limit(before.size() + kJournalRecordSize + 100);
    EXPECT_NE(testing::ErrorOf([&] { j.Append(three); }), 0);
  }
  {
    // A new journal of a header and a record, with room for less.
    testing::ScopedFileSizeLimit limit(300);
    EXPECT_NE(testing::ErrorOf([&] { Make("a122426.TAP", "a122326.TAP"); }), 0);
  }
  EXPECT_EQ(Bytes("a122326.TAP"), before);
  EXPECT_TRUE(Check("a122326.TAP").ok());
  EXPECT_FALSE(fs::exists(JournalFile("a122426.TAP")));
  EXPECT_EQ(j.Append(three).first, 3u);
  EXPECT_TRUE(Check("a122326.TAP").ok()) << Check("a122326.TAP").message;
}

// A journal of a header and seven records (the opening, then steps of one and two), then
// damaged each way.
class JournalCheckTest : public JournalTest {
 protected:
  void SetUp() override {
    JournalTest::SetUp();
    Journal j = Make("a122326.TAP");
    j.Append(NoSale(3));
    j.Append(Step({JournalEntry(K::kCashSaleTender).Check(1).Amount(450).Text("CASH"),
                   JournalEntry(K::kDrawerKick).Reason(DrawerReason::kSale)}));
    j.Append(NoSale(4));
    j.Append(Step({JournalEntry(K::kCashOut).Amount(2000).Text("float"),
                   JournalEntry(K::kDrawerKick).Reason(DrawerReason::kCashOut)}));
    good_ = Bytes("a122326.TAP");
    ASSERT_EQ(good_.size(), 8 * kJournalRecordSize);
  }

  // The bytes of record n (0 the header).
  std::string Rec(int n) { return good_.substr(n * kJournalRecordSize, kJournalRecordSize); }
  JournalCheck CheckBytes(const std::string& bytes) {
    return CheckJournal(ParseJournal(AsBytes(bytes), "a122326.JNL"));
  }

  std::string good_;
};

TEST_F(JournalCheckTest, NamesTheFirstBadRecordAndWhatHappenedToIt) {
  std::string edited = good_;
  edited[3 * kJournalRecordSize + R::kAmount.offset] ^= 1;
  std::string renumbered = good_;
  renumbered[4 * kJournalRecordSize + R::kSequence.offset] = 9;
  std::string unknown_kind = good_;
  unknown_kind[2 * kJournalRecordSize + R::kKind.offset] = 99;
  std::string header_edited = good_;
  header_edited[H::kStation.offset] = 'X';
  const std::string version2 = good_.substr(0, 8) + "\x02" + good_.substr(9);
  using Seqs = std::vector<uint64_t>;
  const Seqs all = {1, 2, 3, 4, 5, 6, 7};
  // `chain_holds`: the chain alone passes (CheckChain); `chained`: the records that stand on
  // their own (ChainedRecords).
  const struct {
    const char* name;
    std::string bytes;
    JournalFault fault;
    long place;
    const char* says;
    bool chain_holds;
    Seqs chained;
  } rows[] = {
      {"edited",
       edited,
       JournalFault::kEdited,
       3,
       "a122326.JNL: record 3: edited",
       false,
       {1, 2, 4, 5, 6, 7}},
      {"removed",
       Rec(0) + Rec(1) + Rec(2) + Rec(4) + Rec(5) + Rec(6) + Rec(7),
       JournalFault::kRemoved,
       3,
       "a122326.JNL: record 3: removed: place 3 holds record 4, after record 2",
       false,
       {1, 2, 5, 6, 7}},
      {"two removed",
       Rec(0) + Rec(1) + Rec(4) + Rec(5) + Rec(6) + Rec(7),
       JournalFault::kRemoved,
       2,
       "a122326.JNL: records 2 to 3: removed",
       false,
       {1, 5, 6, 7}},
      {"reordered", Rec(0) + Rec(1) + Rec(2) + Rec(4) + Rec(3) + Rec(5) + Rec(6) + Rec(7),
       JournalFault::kReordered, 3, "a122326.JNL: record 3: reordered: it stands at place 4", false,
       all},
      {"moved to the end", Rec(0) + Rec(2) + Rec(3) + Rec(4) + Rec(5) + Rec(6) + Rec(7) + Rec(1),
       JournalFault::kReordered, 1, "record 1: reordered: it stands at place 7", false, all},
      {"copied again", good_ + Rec(7), JournalFault::kReordered, 8,
       "record 8: reordered: place 8 holds record 7 again", false, all},
      {"number changed",
       renumbered,
       JournalFault::kEdited,
       4,
       "record 4: edited: it carries the number 9",
       false,
       {1, 2, 3, 6, 7}},
      {"cut short",
       good_.substr(0, good_.size() - 100),
       JournalFault::kCutShort,
       7,
       "record 7: cut short: only 156 of its 256 bytes",
       true,
       {1, 2, 3, 4, 5, 6}},
      {"step cut short",
       good_.substr(0, 7 * kJournalRecordSize),
       JournalFault::kCutShort,
       6,
       "record 6: cut short: it begins a step of 2 records whose part 2 is not in the journal",
       true,
       {1, 2, 3, 4, 5, 6}},
      {"unknown kind",
       unknown_kind,
       JournalFault::kEdited,
       2,
       "record 2: edited",
       false,
       {1, 3, 4, 5, 6, 7}},
      {"header edited", header_edited, JournalFault::kEdited, 0, "header: edited", false, {}},
      {"unknown version",
       version2,
       JournalFault::kUnknownVersion,
       0,
       "header: unknown version: journal version 2",
       false,
       {}},
      {"not a journal",
       "XXXXXXXX" + good_.substr(8),
       JournalFault::kNotAJournal,
       0,
       "not a journal",
       false,
       {}},
      {"no header",
       good_.substr(0, 255),
       JournalFault::kCutShort,
       0,
       "header: cut short: the file holds 255 bytes",
       false,
       {}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    const JournalCheck c = CheckBytes(row.bytes);
    EXPECT_EQ(c.fault, row.fault) << c.message;
    EXPECT_EQ(c.place, row.place) << c.message;
    EXPECT_NE(c.message.find(row.says), std::string::npos) << c.message;
    const JournalContents j = ParseJournal(AsBytes(row.bytes), "a122326.JNL");
    const JournalCheck chain = CheckChain(j);
    if (row.chain_holds) {
      EXPECT_TRUE(chain.ok()) << chain.message;
    } else {
      EXPECT_EQ(chain.message, c.message) << "the chain's first fault is the journal's";
    }
    Seqs chained;
    for (const R* r : ChainedRecords(j)) {
      chained.push_back(r->Unsigned(R::kSequence));
      EXPECT_EQ(std::string(reinterpret_cast<const char*>(r->bytes.data()), kJournalRecordSize),
                Rec(static_cast<int>(chained.back())))
          << "record " << chained.back() << " as written";
    }
    EXPECT_EQ(chained, row.chained);
  }
  EXPECT_TRUE(CheckBytes(good_).ok()) << CheckBytes(good_).message;
}

TEST_F(JournalCheckTest, AKindOfNoVersionWithAChainThatHoldsIsNamed) {
  // Written by something that chained it properly, yet of no kind version 1 has.
  JournalContents j = ParseJournal(AsBytes(good_), "a122326.JNL");
  R& r = j.records[5];  // record 6
  r.SetUnsigned(R::kKind, 99);
  r.SetRaw(R::kChain, ChainValue(StoredChain(j.records[4].bytes), r.bytes));
  R& next = j.records[6];  // and the record after it chained on
  next.SetRaw(R::kChain, ChainValue(StoredChain(r.bytes), next.bytes));
  const JournalCheck c = CheckJournal(j);
  EXPECT_EQ(c.fault, JournalFault::kUnknownKind);
  EXPECT_NE(c.message.find("record 6: unknown kind: kind 99"), std::string::npos) << c.message;
  // Its chain holds: a reader that keeps kinds as data keeps it.
  EXPECT_TRUE(CheckChain(j).ok()) << CheckChain(j).message;
  EXPECT_EQ(ChainedRecords(j).size(), 7u);
}

TEST_F(JournalCheckTest, EveryByteIsUnderTheChainAndEveryTornCutShows) {
  for (size_t at = 0; at < good_.size(); ++at) {
    std::string bytes = good_;
    bytes[at] ^= 0x20;
    if (CheckBytes(bytes).ok()) ADD_FAILURE() << "a change of byte " << at << " goes unseen";
  }
  for (size_t length = 0; length < good_.size(); ++length) {
    // A journal cut to whole records is whole by itself, unless the cut parts a step: the
    // next journal's link and the Z-out's anchor show what its end lost.
    const size_t records = length / kJournalRecordSize;
    const bool whole = length % kJournalRecordSize == 0 && records > 0;
    const bool parts_a_step = records == 4 || records == 7;  // after record 3 or 6
    const JournalCheck c = CheckBytes(good_.substr(0, length));
    if (c.ok() != (whole && !parts_a_step)) {
      ADD_FAILURE() << "cut at " << length << ": " << c.message;
    }
  }
}

TEST_F(JournalCheckTest, TheLinkShowsWhatTheJournalBeforeLost) {
  Make("a122426.TAP", "a122326.TAP");
  const JournalContents next = ReadJournal(JournalFile("a122426.TAP"));
  const JournalContents before = ParseJournal(AsBytes(good_), "a122326.JNL");
  // Its last record rewritten with a chain value of its own.
  std::string changed = good_;
  changed[7 * kJournalRecordSize + R::kChain.offset] ^= 1;
  std::string longer = good_;
  Journal(*Journal::Open(Tape("a122326.TAP"))).Append(NoSale(3));
  longer = Bytes("a122326.TAP");
  const struct {
    const char* name;
    std::optional<std::string> before;
    const char* says;  // "" when the link holds
  } rows[] = {
      {"whole", good_, ""},
      {"missing", std::nullopt,
       "a122426.JNL: header: link broken: the journal before it, a122326.JNL, is missing"},
      {"its end cut", good_.substr(0, 5 * kJournalRecordSize),
       "it follows record 7 of a122326.JNL, which ends at record 4: records 5 to 7 were cut"},
      {"its last record changed", changed, "a122326.JNL was changed"},
      {"written to after the link", longer, "but a122326.JNL holds record 8 after it"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    std::optional<JournalContents> b;
    if (row.before) b = ParseJournal(AsBytes(*row.before), "a122326.JNL");
    const JournalCheck c = CheckLink(next, b ? &*b : nullptr);
    if (std::string(row.says).empty()) {
      EXPECT_TRUE(c.ok()) << c.message;
    } else {
      EXPECT_EQ(c.fault, JournalFault::kLink);
      EXPECT_NE(c.message.find(row.says), std::string::npos) << c.message;
    }
  }
  EXPECT_TRUE(CheckLink(next, &before).ok());
}

}  // namespace
}  // namespace velp
