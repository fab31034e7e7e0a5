<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US">
<context>
    <name>tavik</name>
    <message id="update.title">
        <source>A new version is ready</source>
        <translation>A new version is ready</translation>
    </message>
    <message id="update.failed_title">
        <source>The update was not installed</source>
        <translation>The update was not installed</translation>
    </message>
    <message id="update.install">
        <source>Update now</source>
        <translation>Update now</translation>
    </message>
    <message id="update.retry">
        <source>Try again</source>
        <translation>Try again</translation>
    </message>
    <message id="update.open_page">
        <source>Open the download page</source>
        <translation>Open the download page</translation>
    </message>
    <message id="update.downloading">
        <source>Downloading… %1%</source>
        <translation>Downloading… %1%</translation>
    </message>
    <message id="update.downloading_unknown">
        <source>Downloading…</source>
        <translation>Downloading…</translation>
    </message>
    <message id="update.verifying">
        <source>Checking the update…</source>
        <translation>Checking the update…</translation>
    </message>
    <message id="update.installing">
        <source>Installing…</source>
        <translation>Installing…</translation>
    </message>
    <message id="update.relaunching">
        <source>Starting the new version…</source>
        <translation>Starting the new version…</translation>
    </message>
    <message id="update.failure.not_https">
        <source>The update was refused: it was not offered over a secure connection. Download the new version from the website.</source>
        <translation>The update was refused: it was not offered over a secure connection. Download the new version from the website.</translation>
    </message>
    <message id="update.failure.no_digest">
        <source>The update was refused: the service did not say how to check it. Download the new version from the website.</source>
        <translation>The update was refused: the service did not say how to check it. Download the new version from the website.</translation>
    </message>
    <message id="update.failure.no_key">
        <source>This version cannot check updates, so it installs none. Download the new version from the website.</source>
        <translation>This version cannot check updates, so it installs none. Download the new version from the website.</translation>
    </message>
    <message id="update.failure.download_failed">
        <source>The download did not finish. Check your connection and try again.</source>
        <translation>The download did not finish. Check your connection and try again.</translation>
    </message>
    <message id="update.failure.digest_mismatch">
        <source>The downloaded file is not the one the service announced. Nothing was installed. Try again later.</source>
        <translation>The downloaded file is not the one the service announced. Nothing was installed. Try again later.</translation>
    </message>
    <message id="update.failure.malformed_package">
        <source>The downloaded update is damaged. Nothing was installed. Try again.</source>
        <translation>The downloaded update is damaged. Nothing was installed. Try again.</translation>
    </message>
    <message id="update.failure.bad_signature">
        <source>The update is not signed by Tavik. Nothing was installed. Download the new version from the website.</source>
        <translation>The update is not signed by Tavik. Nothing was installed. Download the new version from the website.</translation>
    </message>
    <message id="update.failure.not_newer">
        <source>The offered update is not newer than this version. Nothing was installed; this version stays.</source>
        <translation>The offered update is not newer than this version. Nothing was installed; this version stays.</translation>
    </message>
    <message id="update.failure.unsafe_entry">
        <source>The update holds files that could reach outside the app. Nothing was installed. Download the new version from the website.</source>
        <translation>The update holds files that could reach outside the app. Nothing was installed. Download the new version from the website.</translation>
    </message>
    <message id="update.failure.replaces_tunnel_service">
        <source>The update tries to replace the tunnel service, which only an administrator installs. Nothing was installed. Ask your administrator to update it.</source>
        <translation>The update tries to replace the tunnel service, which only an administrator installs. Nothing was installed. Ask your administrator to update it.</translation>
    </message>
    <message id="update.failure.no_program">
        <source>The update holds no app to start. Nothing was installed. Download the new version from the website.</source>
        <translation>The update holds no app to start. Nothing was installed. Download the new version from the website.</translation>
    </message>
    <message id="update.failure.write_failed">
        <source>The update could not be written. Free some disk space and try again.</source>
        <translation>The update could not be written. Free some disk space and try again.</translation>
    </message>
    <message id="update.failure.swap_failed">
        <source>The new version could not be put in place. This version stays installed. Try again.</source>
        <translation>The new version could not be put in place. This version stays installed. Try again.</translation>
    </message>
    <message id="move.exists">
        <source>Applications already holds a folder of that name. Remove it or move this one by hand.</source>
        <translation>Applications already holds a folder of that name. Remove it or move this one by hand.</translation>
    </message>
    <message id="move.error">
        <source>The app could not be moved. Put its folder into Applications in your home folder and start it from there.</source>
        <translation>The app could not be moved. Put its folder into Applications in your home folder and start it from there.</translation>
    </message>
    <message id="menubar.connect">
        <source>Connect</source>
        <translation>Connect</translation>
    </message>
    <message id="menubar.disconnect">
        <source>Disconnect</source>
        <translation>Disconnect</translation>
    </message>
    <message id="menubar.servers">
        <source>Servers…</source>
        <translation>Servers…</translation>
    </message>
    <message id="menubar.show_window">
        <source>Open Tavik VPN</source>
        <translation>Open Tavik VPN</translation>
    </message>
    <message id="menubar.quit">
        <source>Quit Tavik VPN</source>
        <translation>Quit Tavik VPN</translation>
    </message>
</context>
</TS>
