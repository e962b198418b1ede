/*
 * Builds the SQL and the bound values for a version 1 database from a single column list. The same
 * list goes into both CREATE TABLE statements, gives the names for the insert, and sets the order
 * of the values. Names, placeholders and values therefore match by position without a second list
 * to keep in step. To fill such a database, run the statements of SchemaV1 in order, then prepare
 * SchemaV1Insert for a table and bind SchemaV1InsertValues to it.
 */
#pragma once
// The results database as the first schema made it (version 1): the SQL that
// program ran, kept here as it was, and its insert of a record with the
// spectrum in the records' own table. Databases of that time must open and
// keep every record.
#include "results/resultrecord.h"

#include <QStringList>
#include <QVariantList>
#include <stdexcept>

// The text ends in "spectrum " without a type, and the caller appends the one its database knows,
// so the last space matters. Columns must be separated by a comma and one space, because the
// insert helper splits there.
inline QString SchemaV1Columns() {
    return "id TEXT PRIMARY KEY, time_ms BIGINT NOT NULL, station TEXT, operator TEXT, material TEXT, "
           "sample TEXT, notes TEXT, type TEXT, c_nominal_nf DOUBLE PRECISION, c_tolerance_nf DOUBLE "
           "PRECISION, tan_delta_nominal_e4 DOUBLE PRECISION, tan_delta_tolerance_e4 DOUBLE PRECISION, "
           "keff_nominal_percent DOUBLE PRECISION, keff_tolerance_percent DOUBLE PRECISION, mode TEXT, "
           "shape TEXT, distance_mm DOUBLE PRECISION, area_mm2 DOUBLE PRECISION, spot_khz DOUBLE PRECISION, "
           "c_nf DOUBLE PRECISION, tan_delta_e4 DOUBLE PRECISION, eps_rel DOUBLE PRECISION, fmin_khz DOUBLE "
           "PRECISION, fmax_khz DOUBLE PRECISION, zmin_ohm DOUBLE PRECISION, keff_percent DOUBLE PRECISION, "
           "kmode_percent DOUBLE PRECISION, qmech DOUBLE PRECISION, verdict_c TEXT, verdict_tan_delta TEXT, "
           "verdict_keff TEXT, averaging INTEGER, osc_level_v DOUBLE PRECISION, bias_v DOUBLE PRECISION, "
           "fit_r1_ohm DOUBLE PRECISION, fit_l1_h DOUBLE PRECISION, fit_c1_f DOUBLE PRECISION, fit_c0_f "
           "DOUBLE PRECISION, fit_fs_khz DOUBLE PRECISION, fit_fp_khz DOUBLE PRECISION, verdict TEXT, source "
           "TEXT, source_hash TEXT UNIQUE, spectrum ";
}

// Tables come before the indexes that refer to them. The outbox has the same columns as the
// records, so one insert text and one list of values fit either table.
inline QStringList SchemaV1(bool postgres) {
    // PostgreSQL has no BLOB type; its binary columns are BYTEA.
    const QString blob = postgres ? "BYTEA" : "BLOB";
    return {
        "CREATE TABLE schema_version (version INTEGER NOT NULL)",
        "INSERT INTO schema_version (version) VALUES (1)",
        "CREATE TABLE records (" + SchemaV1Columns() + blob + ")",
        "CREATE TABLE outbox (" + SchemaV1Columns() + blob + ")",
        "CREATE INDEX records_time ON records (time_ms)",
        "CREATE INDEX records_type_time ON records (type, time_ms, keff_percent, c_nf, tan_delta_e4, "
        "eps_rel, "
        "fmin_khz, fmax_khz, kmode_percent, qmech)",
        "CREATE INDEX records_type_verdict_time ON records (type, verdict, time_ms)",
        "CREATE INDEX records_operator_time ON records (operator, time_ms)",
        "CREATE INDEX records_station_time ON records (station, time_ms)",
        "CREATE INDEX records_sample ON records (sample)",
    };
}

// The columns of a version 1 insert, in the order of SchemaV1InsertValues.
inline QStringList SchemaV1InsertColumns() {
    QStringList names;
    // The first word of each definition is the name: "time_ms BIGINT NOT NULL" gives "time_ms".
    for (QString c : SchemaV1Columns().split(", "))
        names << c.section(' ', 0, 0).trimmed();
    return names; // the last one: spectrum
}

// The table name is put into the text itself, as a placeholder can only stand for a value. For
// "records" the result begins "INSERT INTO records (id, time_ms, station".
inline QString SchemaV1Insert(const QString& table) {
    const QStringList names = SchemaV1InsertColumns();
    QStringList marks;
    for (qsizetype i = 0; i < names.size(); ++i)
        marks << "?";
    return QString("INSERT INTO %1 (%2) VALUES (%3)").arg(table, names.join(", "), marks.join(", "));
}

// The record's values by the version 1 column names: a missing one NULL.
inline QVariantList SchemaV1InsertValues(const ResultRecord& r) {
    QVariantList values;
    for (const QString& name : SchemaV1InsertColumns()) {
        if (name == "id") {
            values << r.Id;
        } else if (name == "time_ms") {
            values << r.TimeMs;
        } else if (name == "verdict") {
            // The overall verdict is derived from the record when it is written. Without one, a
            // null of type string is bound, which the database stores as NULL.
            const auto v = OverallVerdict(r);
            values << (v ? QVariant(VerdictName(*v)) : QVariant(QMetaType::fromType<QString>()));
        } else if (name == "source") {
            values << r.Source;
        } else if (name == "source_hash") {
            // The column is UNIQUE. Any number of NULLs may stand in it, while a second empty
            // string would be refused.
            values << (r.SourceHash.isEmpty() ? QVariant(QMetaType::fromType<QString>())
                                              : QVariant(r.SourceHash));
        } else if (name == "spectrum") {
            values << r.Spectrum;
        } else {
            // The remaining columns are found by name in the record's field table. An unknown name
            // throws, since leaving it out would shift all later values by one column.
            const RecordField* f = FindRecordField(name);
            if (!f) throw std::runtime_error("no record field for the column " + name.toStdString());
            values << std::visit(
                [&](auto member) -> QVariant {
                    const auto& v = r.*member;
                    using T = std::decay_t<decltype(v)>;
                    // A null QString would be bound as NULL, so it is turned into an empty text
                    // here. Only the optional fields below become NULL.
                    if constexpr (std::is_same_v<T, QString>) {
                        return v.isNull() ? QString("") : v;
                    } else if constexpr (std::is_same_v<T, std::optional<RecordVerdict>>) {
                        return v ? QVariant(VerdictName(*v)) : QVariant(QMetaType::fromType<QString>());
                    } else {
                        // The null carries the type of the field's value, for example double for a
                        // missing capacitance.
                        return v ? QVariant(*v) : QVariant(QMetaType::fromType<typename T::value_type>());
                    }
                },
                f->Member);
        }
    }
    return values;
}
