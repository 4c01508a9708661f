#include "ProcessingServerSettings.h"

#include "HotFolder.h"
#include "KException.h"

#include "docuvane_remoting_v1.pb.h"

namespace Remoting {

ProcessingServerSettings::ProcessingServerSettings(const docuvane::remoting::v1::ServerSettings& message)
    : name(QString::fromStdString(message.name())), description(QString::fromStdString(message.description())),
      appServer(QString::fromStdString(message.app_server()))
{
    hotFolders.reserve(message.hot_folders_size());
    for (const auto& folder : message.hot_folders())
        hotFolders.append(std::make_shared<HotFolder>(QString::fromStdString(folder.project_name()), folder.enabled(),
                                                      folder.test_project(), QString::fromStdString(folder.problem())));
}

void ProcessingServerSettings::ToMessage(const Quellar::IProcessingServerSettings& settings,
                                         docuvane::remoting::v1::ServerSettings& message)
{
    message.set_name(settings.GetName().toStdString());
    message.set_description(settings.GetDescription().toStdString());
    message.set_app_server(settings.GetAppServer().toStdString());
    // Folders are appended to the message, so the caller should pass an empty one; entries already
    // there would stay in front of the new ones.
    KObj::CArray<KObj::CPtr<Quellar::IHotFolder>> folders;
    settings.GetHotFolders(folders);
    message.mutable_hot_folders()->Reserve(static_cast<int>(folders.size()));
    for (const auto& folder : folders) {
        if (!folder)
            KORVO_INTERNAL_ERROR("ProcessingServerSettings", QStringLiteral("null hot folder"));
        auto* out = message.add_hot_folders();
        out->set_project_name(folder->GetProjectName().toStdString());
        out->set_enabled(folder->IsEnabled());
        out->set_test_project(folder->IsTestProject());
    }
}

void ProcessingServerSettings::SetHotFolders(const KObj::CArray<KObj::CPtr<Quellar::IHotFolder>>& folders)
{
    // The whole list is checked before the assignment, so a null entry leaves the present folders
    // in place. Duplicate relies on this and dereferences each folder without a check.
    for (const auto& folder : folders)
        if (!folder)
            KORVO_INTERNAL_ERROR("ProcessingServerSettings", QStringLiteral("null hot folder"));
    // Copies the pointers, not the folders: the caller and these settings share them afterwards.
    hotFolders = folders;
}

KObj::CPtr<KObj::CObject> ProcessingServerSettings::Duplicate() const
{
    auto copy = std::make_shared<ProcessingServerSettings>();
    copy->name = name;
    copy->description = description;
    copy->appServer = appServer;
    copy->hotFolders.reserve(hotFolders.size());
    for (const auto& folder : hotFolders)
        copy->hotFolders.append(std::make_shared<HotFolder>(folder->GetProjectName(), folder->IsEnabled(),
                                                            folder->IsTestProject(), folder->GetProblem()));
    return copy;
}

} // namespace Remoting
