#pragma once
// Errors of the storage layer. Each one is a velmora::Error whose text is what the
// user sees; the wrapping types keep the inner error as their cause.

#include <memory>
#include <string>
#include <string_view>

#include "platform/error.hpp"

namespace velmora::db {

//! An error of the database driver (our pool over libsqlite3), in the driver's English
//! wording: "error returned from database: (code: N) message", a pool time-out, a closed
//! pool or an input/output failure. A write the disk refused is said in Turkish: "Diskte
//! yer kalmadı; veriler kaydedilemedi. Ayrıntı: <SQLite's words>" for a full disk,
//! "Veriler kaydedilemedi. Ayrıntı: …" for an I/O failure or a read-only file.
class DriverError : public Error {
public:
    enum class Kind { Database, PoolTimedOut, PoolClosed, Io };

    DriverError(Kind kind, const std::string& text, int result_code = 0)
        : Error(text), kind_(kind), result_code_(result_code) {}

    //! The error SQLite returned: primary result code and its message.
    static DriverError from_sqlite(int result_code, std::string_view message);
    static DriverError pool_timed_out();
    static DriverError pool_closed();

    Kind kind() const { return kind_; }
    //! SQLite's primary result code (0 for errors that are not SQLite's).
    int result_code() const { return result_code_; }

private:
    Kind kind_;
    int result_code_;
};

//! An error of a migration run, with the run's text (see migrations.hpp).
class MigrateError : public Error {
public:
    using Error::Error;
};

//! The text of a profile database that a newer version of the program wrote.
inline constexpr std::string_view kNewerProfileDatabase =
    "Bu profil programın daha yeni bir sürümüyle kaydedilmiş; programı güncelleyin.";

//! A migration run refused because the database holds versions newer than every one
//! this program knows.
class NewerSchemaError : public MigrateError {
public:
    NewerSchemaError() : MigrateError(std::string(kNewerProfileDatabase)) {}
};

//! Error of opening and migrating a profile database.
class DatabaseError : public Error {
public:
    enum class Kind { Database, Migration, NewerSchema };

    //! "database error: {}" around a driver error.
    static DatabaseError database(const Error& cause);
    //! "migration error: {}" around a migration run's error.
    static DatabaseError migration(const Error& cause);
    //! kNewerProfileDatabase as it stands: the user's whole text.
    static DatabaseError newer_schema();

    Kind kind() const { return kind_; }
    //! The carried error's text.
    const std::string& cause() const { return cause_; }

private:
    DatabaseError(Kind kind, const std::string& text, std::string cause)
        : Error(text), kind_(kind), cause_(std::move(cause)) {}
    Kind kind_;
    std::string cause_;
};

//! Error of start-up and of the registry layer.
class ProfileError : public Error {
public:
    enum class Kind { Io, Database, BusinessDatabase, MissingActiveProfile };

    //! "profile io error: {}" with the file system's text.
    static ProfileError io(std::string_view system_text);
    //! "profile database error: {}" around a registry driver error.
    static ProfileError database(const Error& cause);
    //! "business database error: {}" around a profile database's DatabaseError.
    static ProfileError business_database(const DatabaseError& cause);
    //! "active profile was not found".
    static ProfileError missing_active_profile();

    Kind kind() const { return kind_; }
    //! The carried error's text; empty for MissingActiveProfile.
    const std::string& cause() const { return cause_; }

private:
    ProfileError(Kind kind, const std::string& text, std::string cause)
        : Error(text), kind_(kind), cause_(std::move(cause)) {}
    Kind kind_;
    std::string cause_;
};

}  // namespace velmora::db
