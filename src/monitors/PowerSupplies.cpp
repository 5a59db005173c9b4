#include "monitors/PowerSupplies.h"

#include "monitors/KernelFiles.h"

namespace tesk {

namespace {

std::string text(const std::string& folder, const char* file) {
    return readKernelLine(folder + '/' + file).value_or(std::string());
}

std::optional<std::int64_t> number(const std::string& folder, const char* file) {
    return readKernelInteger(folder + '/' + file);
}

PowerSupply readSupply(const std::string& folder, const std::string& name) {
    PowerSupply supply;
    supply.name = name;
    supply.type = text(folder, "type");
    supply.scope = text(folder, "scope");
    supply.status = text(folder, "status");
    supply.modelName = text(folder, "model_name");
    if (const auto online = number(folder, "online"))
        supply.online = *online != 0;
    supply.capacity = number(folder, "capacity");
    supply.cycleCount = number(folder, "cycle_count");
    supply.energyFull = number(folder, "energy_full");
    supply.energyFullDesign = number(folder, "energy_full_design");
    supply.chargeFull = number(folder, "charge_full");
    supply.chargeFullDesign = number(folder, "charge_full_design");
    return supply;
}

}  // namespace

std::optional<std::vector<PowerSupply>> readPowerSupplies(const QString& sysRoot) {
    const std::string root = toPath(sysRoot + QStringLiteral("/class/power_supply"));
    const auto names = listKernelFolder(root);
    if (!names)
        return std::nullopt;
    std::vector<PowerSupply> supplies;
    supplies.reserve(names->size());
    for (const std::string& name : *names)
        supplies.push_back(readSupply(root + '/' + name, name));
    return supplies;
}

}  // namespace tesk
