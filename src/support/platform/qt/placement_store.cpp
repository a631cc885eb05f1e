// The placement store on Linux: QSettings in the user's config folder.
#include "support/settings/placement_store.h"

#include <QSettings>
#include <QString>
#include <stdexcept>

namespace sorvik {
namespace {

// "software\Tavrel\Quirvo" gives organisation "Tavrel" and application "Quirvo".
struct SettingsName {
  QString organisation;
  QString application;
};

SettingsName NameOf(const std::string& key) {
  const QStringList parts = QString::fromStdString(key).split('\\', Qt::SkipEmptyParts);
  if (parts.size() < 2) return {QString(), parts.value(0)};
  return {parts[parts.size() - 2], parts.back()};
}

}  // namespace

std::optional<std::string> TPlacementStore::Read(const std::string& name) const {
  const SettingsName n = NameOf(key_);
  QSettings settings(n.organisation, n.application);
  settings.beginGroup(QString::fromStdString(subkey_));
  const QVariant value = settings.value(QString::fromStdString(name));
  if (!value.isValid()) return std::nullopt;
  return value.toString().toStdString();
}

void TPlacementStore::Write(const std::string& name, const std::string& value) { WriteAll({{name, value}}); }

// One QSettings for all the values: each sync rewrites and replaces the whole file.
void TPlacementStore::WriteAll(const std::vector<std::pair<std::string, std::string>>& values) {
  const SettingsName n = NameOf(key_);
  QSettings settings(n.organisation, n.application);
  settings.beginGroup(QString::fromStdString(subkey_));
  for (const auto& [name, value] : values)
    settings.setValue(QString::fromStdString(name), QString::fromStdString(value));
  settings.endGroup();
  settings.sync();
  if (settings.status() != QSettings::NoError) {
    throw std::runtime_error("Cannot write " + settings.fileName().toStdString());
  }
}

}  // namespace sorvik
