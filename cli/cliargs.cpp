/*
 * Turns a command's raw arguments into checked values, a request for help or one problem text.
 * ParseCliArgs lets QCommandLineParser split them, then checks the given options, the required
 * ones, the pairs and the file count, and stops at the first mistake. ParserProblem walks the raw
 * arguments again when the parser has failed, to word the reason. CliArgs keeps the values as
 * text, so Number converts again on each call.
 */
#include "cli/cliargs.h"

#include <QCommandLineParser>
#include <charconv>
#include <cmath>
#include <string>

std::optional<double> CliNumber(const QString& text) {
    const std::string s = text.toStdString();
    double v = 0;
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    // from_chars stops at the first character it cannot use, so without the end test "12kHz" would
    // pass as 12. It also reads "inf" and "nan", which isfinite turns away.
    if (ec != std::errc{} || end != s.data() + s.size() || !std::isfinite(v)) return std::nullopt;
    return v;
}

const std::map<QString, VibrationMode>& CliModes() {
    static const std::map<QString, VibrationMode> modes = {{"k31", VibrationMode::k31},
                                                           {"k33", VibrationMode::k33},
                                                           {"kt", VibrationMode::kt},
                                                           {"k15", VibrationMode::k15},
                                                           {"kp", VibrationMode::kp}};
    return modes;
}

bool CliIsNumber(const QString& text) {
    return CliNumber(text).has_value();
}

bool CliIsMode(const QString& text) {
    return CliModes().count(text) > 0;
}

QString CliArgs::Text(const QString& name) const {
    const auto v = values_.find(name);
    return v == values_.end() ? QString() : v->second;
}

std::optional<double> CliArgs::Number(const QString& name) const {
    // Text that is no number gives nothing too, so an empty result alone does not show that the
    // option was left out.
    return Has(name) ? CliNumber(Text(name)) : std::nullopt;
}

namespace {

const CliOption* Find(const CliCommand& command, const QString& name) {
    for (const CliOption& o : command.Options)
        if (name == QLatin1String(o.Name)) return &o;
    return nullptr;
}

// An argument as the parser takes it: an option's name, or nothing for a
// positional argument ("-" alone is one, "--" ends the options).
std::optional<QString> OptionName(const QString& argument) {
    if (argument.size() < 2 || !argument.startsWith('-') || argument == "--") return std::nullopt;
    // Both "-size=3" and "--size=3" give "size", in line with the single-dash mode that
    // ParseCliArgs sets.
    return argument.mid(argument.startsWith("--") ? 2 : 1).section('=', 0, 0);
}

// Why QCommandLineParser refused the arguments, in this program's words.
QString ParserProblem(const CliCommand& command, const QStringList& args, const QStringList& unknown) {
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        if (a == "--") break;
        const auto name = OptionName(a);
        if (!name) continue;
        if (unknown.contains(*name)) return "unknown option " + a.section('=', 0, 0);
        const CliOption* o = Find(command, *name);
        const bool switchOption = !o || !*o->ValueName; // --help is a switch
        if (switchOption && a.contains('=')) return "--" + *name + " takes no value";
        if (!switchOption && !a.contains('=')) ++i; // its value, whatever it looks like
    }
    // What is left: the last argument is an option that lacks its value.
    const CliOption* o = Find(command, OptionName(args.last()).value_or(QString()));
    // last() needs a non-empty list, which holds because the parser finds nothing to refuse in an
    // empty one.
    return o ? QString("--%1 %2").arg(o->Name, o->Needs) : "cannot read " + args.last();
}

} // namespace

CliParse ParseCliArgs(const CliCommand& command, const QStringList& args) {
    QCommandLineParser parser;
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    parser.addOption(QCommandLineOption(QStringList{"h", "help"}));
    for (const CliOption& o : command.Options)
        parser.addOption(QCommandLineOption(o.Name, QString(), o.ValueName));

    CliParse result;
    // A refused result may already hold values of options checked earlier, so Args counts only
    // while What is Run.
    const auto refuse = [&result](const QString& problem) {
        result.What = CliParse::Refused;
        result.Problem = problem;
        return result;
    };
    const bool parsed = parser.parse(QStringList{command.Name} + args);
    if (parser.isSet("help")) { // whatever else is wrong
        result.What = CliParse::Help;
        return result;
    }
    if (!parsed) return refuse(ParserProblem(command, args, parser.unknownOptionNames()));
    for (const QString& name : parser.optionNames()) {
        // Find cannot return null here: help has returned above, and undeclared names have failed
        // the parse.
        const CliOption& o = *Find(command, name);
        if (o.Reserved) return refuse("--" + name + " is not available yet");
        // Each value of a repeated option is checked though only the last is kept: with
        // CliIsNumber, "--n x --n 5" is refused for "x".
        for (const QString& value : parser.values(name))
            if (o.Accepts && !o.Accepts(value))
                return refuse(QString("--%1 %2, not \"%3\"").arg(name, o.Needs, value));
        result.Args.values_[name] = *o.ValueName ? parser.value(name) : QString();
    }
    for (const CliOption& o : command.Options)
        if (o.Required && !parser.isSet(o.Name))
            return refuse(QString("%1 needs --%2 %3").arg(command.Name, o.Name, o.ValueName));
    for (const auto& [a, b] : command.Pairs)
        if (parser.isSet(a) != parser.isSet(b)) return refuse(QString("--%1 and --%2 go together").arg(a, b));
    result.Args.Files = parser.positionalArguments();
    const qsizetype given = result.Args.Files.size();
    // With two names declared, exactly 2 files pass; with MoreFiles 2 or 5 pass and 1 is refused.
    if (command.MoreFiles ? given < command.Files.size() : given != command.Files.size()) {
        // With no names declared, a wrong count means at least one file was given, so first() has
        // an element.
        if (command.Files.isEmpty()) return refuse("unexpected argument " + result.Args.Files.first());
        return refuse(command.FilesProblem);
    }
    return result;
}
