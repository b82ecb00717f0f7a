// Child tables through the real executable, into SQLite and PostgreSQL: orders with their items
// and the items' discounts in one pass, read back with joins; a record and its rows are written
// or refused together, whatever part of it the server or the reader refuses; an upsert replaces a
// record's rows of before.

#include "CommandLineFixture.h"

namespace {

class ChildTablesTest : public CommandLineTest, public ::testing::WithParamInterface<bool> {
 protected:
  // orders (id key), orders_items (a CHECK on qty), orders_items_discounts (a CHECK on pct).
  std::unique_ptr<TDestination> Tables() {
    const bool postgres = GetParam();
    auto db = Destination(postgres);
    db->Exec("create table " + db->Table("orders") + " (id integer primary key, customer text)");
    db->Exec("create table " + db->Table("orders_items") + " (parent_id integer references " + db->Table("orders") +
             "(id) on delete cascade, position integer, sku text, qty integer check (qty > 0), primary key (parent_id, position))");
    db->Exec("create table " + db->Table("orders_items_discounts") +
             " (parent_id integer, parent_position integer, position integer, pct integer check (pct <= 100), "
             "primary key (parent_id, parent_position, position), foreign key (parent_id, parent_position) references " +
             db->Table("orders_items") + " (parent_id, position) on delete cascade)");
    return db;
  }

  QStringList Import(const TDestination& db, const QString& file, const QStringList& more = {}) {
    QFile::remove(Log);
    QStringList target = db.Logon;
    if (db.Postgres) target.append("schema=" + db.Schema);
    Result = Run(QStringList{"source=" + file, "table=orders", "children=items,items.discounts", "parent_key=id"} +
                 target + more);
    return LogLines().filter(QRegularExpression("^Total Convert Records"));
  }

  // Every order with its items and their discounts, joined.
  QStringList Joined(const TDestination& db) {
    return ReadRows(db.Connection.get(),
                    "select o.id, o.customer, i.position, i.sku, i.qty, d.position, d.pct from " + db.Table("orders") +
                        " o left join " + db.Table("orders_items") + " i on i.parent_id = o.id left join " +
                        db.Table("orders_items_discounts") +
                        " d on d.parent_id = i.parent_id and d.parent_position = i.position order by 1, 3, 6");
  }

  TProcessResult Result;
};

const QByteArray Orders =
    R"({"id":7,"customer":"Ann","items":[{"sku":"a","qty":2,"discounts":[{"pct":5},{"pct":10}]},{"sku":"b","qty":1}]})"
    "\n"
    R"({"id":8,"customer":"Bo","items":[{"sku":"z","qty":1,"discounts":[{"pct":500}]}]})"
    "\n"
    R"({"id":9,"customer":"Cy","items":[{"sku":"c","qty":-1}]})"
    "\n"
    R"({"id":7,"customer":"Dup","items":[{"sku":"d","qty":1}]})"
    "\n"
    R"({"id":10,"customer":"Ed","items":[]})"
    "\n"
    R"({"id":11,"customer":"Flo","items":[{"sku":"f","qty":"many"}]})"
    "\n"
    R"({"id":12,"customer":"Gus","items":[{"sku":"g","qty":1},3]})"
    "\n"
    R"({"id":13,"customer":"Hal"})"
    "\n"
    R"({"customer":"Ivy","items":[{"sku":"i","qty":1}]})"
    "\n";

}  // namespace

TEST_P(ChildTablesTest, ARecordAndItsRowsAreWrittenOrRefusedTogether) {
  if (GetParam()) REQUIRE_PG_TEST_SERVER();
  const auto db = Tables();
  const QString file = Write("orders.jsonl", Orders);
  EXPECT_EQ(Import(*db, file), QStringList{"Total Convert Records: 3"}) << LogLines().join('\n').toStdString();
  EXPECT_EQ(Result.ExitCode, 1);
  // Refused: a discount (8) and an item (9) by the server's checks, a repeated key (7 again), a
  // quantity that is no number (11), an element that is no object (12), a record without its key
  // (the last). An empty or missing array gives the record alone (10, 13).
  EXPECT_EQ(Joined(*db), (QStringList{"7|Ann|1|a|2|1|5", "7|Ann|1|a|2|2|10", "7|Ann|2|b|1|NULL|NULL",
                                      "10|Ed|NULL|NULL|NULL|NULL|NULL", "13|Hal|NULL|NULL|NULL|NULL|NULL"}));
  EXPECT_EQ(BadIds(Folder + "/orders_bad.txt"), (QStringList{"8", "9", "7", "11", "12", ""}));
  EXPECT_EQ(ReadRows(db->Connection.get(), "select count(*) from " + db->Table("orders_items")), QStringList{"2"});
  EXPECT_EQ(ReadRows(db->Connection.get(), "select count(*) from " + db->Table("orders_items_discounts")),
            QStringList{"2"});

  // An upsert replaces the rows of the records it names, grandchildren too, and keeps the others.
  const QString update = Write("update.jsonl",
                               R"({"id":7,"customer":"Ann2","items":[{"sku":"x","qty":9,"discounts":[{"pct":1}]}]})"
                               "\n"
                               R"({"id":10,"customer":"Ed2","items":[{"sku":"y","qty":4}]})"
                               "\n"
                               R"({"id":13,"customer":"Hal2","items":[{"sku":"q","qty":0}]})"
                               "\n");
  EXPECT_EQ(Import(*db, update, {"loadtype=upsert", "updatekey=id"}), QStringList{"Total Convert Records: 2"});
  EXPECT_EQ(Joined(*db), (QStringList{"7|Ann2|1|x|9|1|1", "10|Ed2|1|y|4|NULL|NULL", "13|Hal|NULL|NULL|NULL|NULL|NULL"}));

  // Replace empties the child tables with the records'.
  EXPECT_EQ(Import(*db, Write("one.jsonl", R"({"id":1,"customer":"One","items":[{"sku":"o","qty":1}]})"
                                           "\n"),
                   {"loadtype=replace"}),
            QStringList{"Total Convert Records: 1"});
  EXPECT_EQ(Joined(*db), QStringList{"1|One|1|o|1|NULL|NULL"});
  EXPECT_EQ(ReadRows(db->Connection.get(), "select count(*) from " + db->Table("orders_items_discounts")),
            QStringList{"0"});
}

TEST_P(ChildTablesTest, AMissingChildTableStopsTheRunBeforeItsFirstRecord) {
  if (GetParam()) REQUIRE_PG_TEST_SERVER();
  const auto db = Tables();
  db->Exec("drop table " + db->Table("orders_items_discounts"));
  Import(*db, Write("orders.jsonl", Orders));
  EXPECT_NE(Result.ExitCode, 0);
  EXPECT_TRUE(LogLines().join('\n').contains("The child table orders_items_discounts of \"items.discounts\""))
      << LogLines().join('\n').toStdString();
  EXPECT_EQ(ReadRows(db->Connection.get(), "select count(*) from " + db->Table("orders")), QStringList{"0"});
}

INSTANTIATE_TEST_SUITE_P(Kinds, ChildTablesTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "Postgres" : "Sqlite"; });
