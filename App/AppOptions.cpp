/*
 * Reads the command line into one options value in a single pass, and turns its desk choice back
 * into arguments for another start. An unknown argument ends the pass with a fresh refusal, so
 * links gathered before it are lost, and it overrides an earlier "--help".
 */
#include "App/AppOptions.hpp"

#include "Entities/Common/ControlCharacters.hpp"

namespace tarnivox {

namespace {

AppOptions refused(const QString& error) {
  AppOptions options;
  options.action = AppOptions::Action::refuse;
  options.error = error;
  return options;
}

}  // namespace

AppOptions AppOptions::parse(const QStringList& arguments) {
  AppOptions options;
  for (qsizetype i = 1; i < arguments.size(); ++i) {
    const QString& argument = arguments[i];
    if (argument == QLatin1String("--help")) {
      options.action = Action::help;
    } else if (argument == QLatin1String("--desk")) {
      if (i + 1 >= arguments.size())
        return refused(QStringLiteral("Tarnivox: после --desk нужен файл; параметры: Tarnivox --help"));
      // The next argument is the value whatever it looks like: "--desk --help" names a file
      // "--help". Stepping i keeps the loop from reading it twice.
      options.takeDesk(arguments[++i]);
    } else if (argument.startsWith(QLatin1String("tarnivox:"), Qt::CaseInsensitive)) {
      auto link = argument.toStdString();
      if (hasControlCharacter(link)) ++options.droppedLinks;
      else options.links.push_back(std::move(link));
    } else if (argument.startsWith(QLatin1String("--desk="))) {
      options.takeDesk(argument.mid(7));
    } else {
      return refused(QStringLiteral("Tarnivox: неизвестный параметр «%1»; параметры: Tarnivox --help").arg(argument));
    }
  }
  return options;
}

void AppOptions::takeDesk(const QString& desk) {
  // The first desk wins; later ones are read but ignored, in either spelling.
  if (deskFile || builtInDesk) return;
  if (desk == QLatin1String(builtInDeskWord))
    builtInDesk = true;
  else
    deskFile = desk;
}

QStringList AppOptions::startOptions() const {
  if (builtInDesk) return {QStringLiteral("--desk"), QLatin1String(builtInDeskWord)};
  if (!deskFile) return {};
  return {QStringLiteral("--desk"), *deskFile};
}

}  // namespace tarnivox
