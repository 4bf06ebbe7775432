// The database words on Qt SQL: SQLite (QSQLITE), PostgreSQL (QPSQL) and
// everything else through unixODBC (QODBC); db_text.h says which is which.
//
// A query's rows come through a forward-only QSqlQuery into the record
// set's own cache of CP932 rows, filled as the cursor moves, so moving back
// (DB前, DB先頭) reads the cache and a big result is not read twice.
#include "db/db_words.h"

#include <QDate>
#include <QDateTime>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTime>
#include <QVariant>
#include <filesystem>
#include <memory>
#include <vector>

#include "base/sjis.h"
#include "db/db_text.h"
#include "packaging/security.h"
#include "platform/encoding.h"
#include "platform/paths.h"

namespace moruka {

namespace {

[[noreturn]] void Fail(const std::string& reason) { RaiseError("ADOデータベースのエラー。"_sj + reason); }

bool IsAscii(std::string_view s) {
  for (unsigned char c : s)
    if (c >= 0x80) return false;
  return true;
}

std::string ToSjis(const QString& s) {
  const QByteArray utf8 = s.toUtf8();
  const std::string_view v(utf8.constData(), static_cast<std::size_t>(utf8.size()));
  return IsAscii(v) ? std::string(v) : SjisFromUtf8(v);
}

QString ToQt(std::string_view sjis) {
  const std::string utf8 = IsAscii(sjis) ? std::string(sjis) : Utf8FromSjis(sjis);
  return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

// A value as the words give it: doubles in 15 digits, exact NUMERIC (the
// driver hands it over as text), True/False, dates as yyyy/mm/dd hh:nn:ss,
// NULL empty, BLOBs as their bytes.
std::string CellText(const QVariant& v) {
  if (v.isNull()) return std::string();
  switch (v.typeId()) {
    case QMetaType::Bool:
      return v.toBool() ? "True" : "False";
    case QMetaType::Double:
    case QMetaType::Float:
      return FormatNumber(v.toDouble());
    case QMetaType::QDate:
      return v.toDate().toString(QStringLiteral("yyyy/MM/dd")).toStdString();
    case QMetaType::QTime:
      return v.toTime().toString(QStringLiteral("HH:mm:ss")).toStdString();
    case QMetaType::QDateTime:
      return v.toDateTime().toString(QStringLiteral("yyyy/MM/dd HH:mm:ss")).toStdString();
    case QMetaType::QByteArray: {
      const QByteArray b = v.toByteArray();
      return std::string(b.constData(), static_cast<std::size_t>(b.size()));
    }
    default:
      return ToSjis(v.toString());
  }
}

// A driver's message (the server's own words when it gave some), in CP932
// like the password, which it never shows.
std::string DriverWhy(const QSqlError& error, const std::string& password) {
  const QString text = error.databaseText().isEmpty() ? error.text() : error.databaseText();
  return Scrubbed(ToSjis(text), password);
}

// The result of the last query: the cursor over the rows read so far.
class RecordSet {
 public:
  RecordSet(std::unique_ptr<QSqlQuery> query, std::string password)
      : query_(std::move(query)), fields_(query_->record().count()), password_(std::move(password)) {}

  int Fields() const { return fields_; }
  // Both hold at once only for an empty set.
  bool Eof() { return !HaveAt(pos_ < 0 ? 0 : pos_); }
  bool Bof() { return pos_ < 0 || (pos_ == 0 && !HaveAt(0)); }
  void First() { pos_ = 0; }
  void Last() {
    while (Have(rows_.size())) {
    }
    pos_ = rows_.empty() ? 0 : static_cast<long>(rows_.size()) - 1;
  }
  void Next() {
    if (Eof()) NoRecord();
    ++pos_;
  }
  void Previous() {
    if (Bof()) NoRecord();
    --pos_;
  }
  // The current row; raises when the cursor stands on none.
  const std::vector<std::string>& Row() {
    if (Bof() || Eof()) NoRecord();
    return rows_[static_cast<std::size_t>(pos_)];
  }

 private:
  [[noreturn]] static void NoRecord() { Fail("現在のレコードがありません。"_sj); }

  // True when row i exists, reading rows from the query up to it.
  bool Have(std::size_t i) {
    while (rows_.size() <= i && query_) {
      if (!query_->next()) {
        const QSqlError error = query_->lastError();
        query_.reset();
        if (error.isValid()) Fail(DriverWhy(error, password_));
        break;
      }
      std::vector<std::string> row;
      row.reserve(static_cast<std::size_t>(fields_));
      for (int f = 0; f < fields_; ++f) row.push_back(CellText(query_->value(f)));
      rows_.push_back(std::move(row));
    }
    return i < rows_.size();
  }
  bool HaveAt(long i) { return i >= 0 && Have(static_cast<std::size_t>(i)); }

  std::unique_ptr<QSqlQuery> query_;
  int fields_;
  std::string password_;
  std::vector<std::vector<std::string>> rows_;
  long pos_ = 0;
};

// The run's connection and record set. Qt keeps connections by name; each
// run's is named after its state, and removed when the run ends.
class DbState : public FamilyState {
 public:
  ~DbState() override { Close(); }
  bool Connected() const { return !name_.isEmpty(); }
  QSqlDatabase Database() const { return QSqlDatabase::database(name_, false); }
  const std::string& Password() const { return password_; }
  std::unique_ptr<RecordSet> records;

  // Opens a connection on `target`, the old one closed first.
  void Open(Interp& in, const DbTarget& target, const std::string& path) {
    Close();
    HostOf(in).PrepareEventLoop();  // Qt's drivers are plugins: the application finds them
    const QString name = QStringLiteral("moruka-db-%1").arg(reinterpret_cast<quintptr>(this));
    static const char* const kDrivers[] = {"QSQLITE", "QPSQL", "QODBC"};
    {
      QSqlDatabase db = QSqlDatabase::addDatabase(QString::fromLatin1(kDrivers[static_cast<int>(target.driver)]), name);
      if (target.driver == DbDriver::kSqlite) {
        db.setDatabaseName(QString::fromStdString(path));
      } else {
        db.setDatabaseName(ToQt(target.database));
        db.setUserName(ToQt(target.user));
        db.setPassword(ToQt(target.password));
      }
      if (target.driver == DbDriver::kPostgres) {
        if (!target.host.empty()) db.setHostName(ToQt(target.host));
        if (target.port > 0) db.setPort(target.port);
        db.setConnectOptions(QStringLiteral("connect_timeout=20"));
      }
      if (target.driver == DbDriver::kOdbc) db.setConnectOptions(QStringLiteral("SQL_ATTR_LOGIN_TIMEOUT=20"));
      if (!db.isValid() || !db.open()) {
        const std::string why = DriverWhy(db.lastError(), target.password);
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(name);
        Fail(why);
      }
    }
    name_ = name;
    password_ = target.password;
  }

  void Close() {
    records.reset();
    if (!Connected()) return;
    Database().close();
    QSqlDatabase::removeDatabase(name_);
    name_.clear();
    password_.clear();
  }

  std::string Why(const QSqlError& error) const { return DriverWhy(error, password_); }

 private:
  QString name_;
  std::string password_;
};

DbState& DbOf(Interp& in) { return State<DbState>(in); }

std::string VariableText(Interp& in, const char* name) {
  THashNode* v = FindWord(in, name);
  return v ? v->Value.str() : std::string();
}

bool Exists(const std::string& native) {
  std::error_code ec;
  return std::filesystem::exists(native, ec);
}

// Connects to `pairs`. A new SQLite file is a file written: the security
// level is asked first, and a refusal ends the word silently.
void Connect(Interp& in, const ConnectionPairs& pairs) {
  const DbTarget target = TargetOf(pairs);
  std::string path;
  if (target.driver == DbDriver::kSqlite) {
    const std::string& source = target.database;
    if (source.empty()) Fail("データソースが指定されていません。"_sj);
    std::string native;
    if (source == ":memory:") {
      path = source;
    } else if (NativePathChecked(source, native) && Exists(native = AbsolutePath(native))) {
      path = RealTargetPath(native);
    } else if (SecurityRefuses(in, source, "\""_sj + source + "\"にデータベースを作成します。"_sj, &path)) {
      DbOf(in).Close();  // the words after it fail unconnected, not on the old database
      return;
    }
    if (path.empty()) Fail("\""_sj + source + "\"を開けません。"_sj);
  }
  DbOf(in).Open(in, target, path);
}

DbState& Connected(Interp& in) {
  DbState& s = DbOf(in);
  if (!s.Connected()) Fail("接続していません。"_sj);
  return s;
}

RecordSet& Records(Interp& in) {
  DbState& s = DbOf(in);
  if (!s.records) Fail("レコードセットがありません。"_sj);
  return *s.records;
}

// Runs one statement; a query's rows become the record set.
void Execute(Interp& in, const std::string& sql) {
  DbState& s = Connected(in);
  s.records.reset();
  const QString text = ToQt(sql);
  if (SecondStatementAt(text.toStdString()) != kOneStatement) Fail("SQL文は一つずつ実行してください。"_sj);
  auto query = std::make_unique<QSqlQuery>(s.Database());
  query->setForwardOnly(true);
  query->setNumericalPrecisionPolicy(QSql::HighPrecision);
  if (!query->exec(text)) Fail(s.Why(query->lastError()));
  if (query->isSelect()) s.records = std::make_unique<RecordSet>(std::move(query), s.Password());
}

// DB接続: the four variables, each handed over as it is (a ";" in a password stays in it).
void ConnectWithVariables(Interp& in, THashNode&) {
  ConnectionPairs pairs = {{"Provider", VariableText(in, "DBプロバイダ"_sj)},
                           {"Data Source", VariableText(in, "DBデータソース"_sj)}};
  const std::string user = VariableText(in, "DBユーザーID"_sj);
  const std::string password = VariableText(in, "DBパスワード"_sj);
  if (!user.empty()) pairs.emplace_back("UID", user);
  if (!password.empty()) pairs.emplace_back("PWD", password);
  Connect(in, pairs);
}

// DB詳細接続 (?で): a connection text.
void ConnectWithText(Interp& in, THashNode& word) {
  Args a(in, word);
  Connect(in, ParseConnectionText(a.Text(0)));
}

void Disconnect(Interp& in, THashNode&) { DbOf(in).Close(); }

// DBSQL, DB問い合わせ (?と)
void Sql(Interp& in, THashNode& word) {
  Args a(in, word);
  Execute(in, a.Text(0));
}

// DB検索 (table ?の, fields ?から, condition ?で): without WHERE for "" and "*".
void Search(Interp& in, THashNode& word) {
  Args a(in, word);
  const std::string table = a.Text(0), fields = a.Text(1), condition = a.Text(2);
  const std::string trimmed = Trim(condition);
  std::string sql = "SELECT " + fields + " FROM " + table;
  if (!trimmed.empty() && trimmed != "*") sql += " WHERE " + condition;
  Execute(in, sql + ";");
}

template <std::string (*Form)(const std::vector<std::string>&)>
void AllRecords(Interp& in, THashNode&) {
  RecordSet& r = Records(in);
  std::string out;
  for (r.First(); !r.Eof(); r.Next()) out += Form(r.Row()) + "\r\n";
  SetResultText(in, std::move(out));
}

template <std::string (*Form)(const std::vector<std::string>&)>
void OneRecord(Interp& in, THashNode&) {
  RecordSet& r = Records(in);
  SetResultText(in, r.Eof() ? std::string() : Form(r.Row()));
}

// DBフィールド取得 (?番目の): counted from 0.
void Field(Interp& in, THashNode& word) {
  Args a(in, word);
  const int n = a.Int(0);
  RecordSet& r = Records(in);
  if (n < 0 || n >= r.Fields()) RaiseError("\"%s\"命令の引数に誤りがあります。"_sj, {a.WordName()});
  SetResultText(in, r.Row()[static_cast<std::size_t>(n)]);
}

void FieldCount(Interp& in, THashNode&) { SetResultNumber(in, Records(in).Fields()); }

template <void (RecordSet::*Move)()>
void MoveCursor(Interp& in, THashNode&) {
  (Records(in).*Move)();
}

template <bool (RecordSet::*At)()>
void AtEnd(Interp& in, THashNode&) {
  SetResultNumber(in, (Records(in).*At)() ? 1 : 0);
}

const WordDef kWords[] = {
    {"DB接続"_sj, ConnectWithVariables},
    {"DB詳細接続"_sj, ConnectWithText},
    {"DB切断"_sj, Disconnect},
    {"DBSQL", Sql},
    {"DB検索"_sj, Search},
    {"DB全部取得"_sj, AllRecords<CsvRecord>},
    {"DBタブ区切りで全部取得"_sj, AllRecords<TabRecord>},
    {"DBレコード取得"_sj, OneRecord<CsvRecord>},
    {"DBタブ区切りでレコード取得"_sj, OneRecord<TabRecord>},
    {"DBフィールド取得"_sj, Field},
    {"DBフィールド数取得"_sj, FieldCount},
    {"DB先頭"_sj, MoveCursor<&RecordSet::First>},
    {"DB最後"_sj, MoveCursor<&RecordSet::Last>},
    {"DB次"_sj, MoveCursor<&RecordSet::Next>},
    {"DB前"_sj, MoveCursor<&RecordSet::Previous>},
    {"DB最後判定"_sj, AtEnd<&RecordSet::Eof>},
    {"DB先頭判定"_sj, AtEnd<&RecordSet::Bof>},
};

}  // namespace

const WordFamily kDbFamily{"db", kWords, kNoState, kActsOutside};

}  // namespace moruka
