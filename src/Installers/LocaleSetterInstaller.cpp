/*
 * Binds the LocaleSetter set in the field as an instance.
 */
#include "Installers/LocaleSetterInstaller.h"

#include "engine/di/Container.h"

void LocaleSetterInstaller::InstallBindings() { GetContainer().BindInstance<LocaleSetter>(localeSetter); }
