<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ru_RU">
<context>
    <name>tavik</name>
    <message id="update.title">
        <source>A new version is ready</source>
        <translation>Готова новая версия</translation>
    </message>
    <message id="update.failed_title">
        <source>The update was not installed</source>
        <translation>Обновление не установлено</translation>
    </message>
    <message id="update.install">
        <source>Update now</source>
        <translation>Обновить сейчас</translation>
    </message>
    <message id="update.retry">
        <source>Try again</source>
        <translation>Повторить</translation>
    </message>
    <message id="update.open_page">
        <source>Open the download page</source>
        <translation>Открыть страницу загрузки</translation>
    </message>
    <message id="update.downloading">
        <source>Downloading… %1%</source>
        <translation>Загрузка… %1%</translation>
    </message>
    <message id="update.downloading_unknown">
        <source>Downloading…</source>
        <translation>Загрузка…</translation>
    </message>
    <message id="update.verifying">
        <source>Checking the update…</source>
        <translation>Проверяем обновление…</translation>
    </message>
    <message id="update.installing">
        <source>Installing…</source>
        <translation>Устанавливаем…</translation>
    </message>
    <message id="update.relaunching">
        <source>Starting the new version…</source>
        <translation>Запускаем новую версию…</translation>
    </message>
    <message id="update.failure.not_https">
        <source>The update was refused: it was not offered over a secure connection. Download the new version from the website.</source>
        <translation>Обновление отклонено: оно предложено не по защищённому соединению. Скачайте новую версию с сайта.</translation>
    </message>
    <message id="update.failure.no_digest">
        <source>The update was refused: the service did not say how to check it. Download the new version from the website.</source>
        <translation>Обновление отклонено: сервис не сообщил, как его проверить. Скачайте новую версию с сайта.</translation>
    </message>
    <message id="update.failure.no_key">
        <source>This version cannot check updates, so it installs none. Download the new version from the website.</source>
        <translation>Эта версия не может проверять обновления и поэтому не устанавливает их. Скачайте новую версию с сайта.</translation>
    </message>
    <message id="update.failure.download_failed">
        <source>The download did not finish. Check your connection and try again.</source>
        <translation>Загрузка не завершилась. Проверьте подключение и попробуйте ещё раз.</translation>
    </message>
    <message id="update.failure.digest_mismatch">
        <source>The downloaded file is not the one the service announced. Nothing was installed. Try again later.</source>
        <translation>Загруженный файл — не тот, о котором сообщил сервис. Ничего не установлено. Попробуйте позже.</translation>
    </message>
    <message id="update.failure.malformed_package">
        <source>The downloaded update is damaged. Nothing was installed. Try again.</source>
        <translation>Загруженное обновление повреждено. Ничего не установлено. Попробуйте снова.</translation>
    </message>
    <message id="update.failure.bad_signature">
        <source>The update is not signed by Tavik. Nothing was installed. Download the new version from the website.</source>
        <translation>Обновление подписано не Tavik. Ничего не установлено. Скачайте новую версию с сайта.</translation>
    </message>
    <message id="update.failure.not_newer">
        <source>The offered update is not newer than this version. Nothing was installed; this version stays.</source>
        <translation>Предложенное обновление не новее этой версии. Ничего не установлено, эта версия остаётся.</translation>
    </message>
    <message id="update.failure.unsafe_entry">
        <source>The update holds files that could reach outside the app. Nothing was installed. Download the new version from the website.</source>
        <translation>В обновлении есть файлы, которые могут попасть за пределы приложения. Ничего не установлено. Скачайте новую версию с сайта.</translation>
    </message>
    <message id="update.failure.replaces_tunnel_service">
        <source>The update tries to replace the tunnel service, which only an administrator installs. Nothing was installed. Ask your administrator to update it.</source>
        <translation>Обновление пытается заменить службу туннеля, которую устанавливает только администратор. Ничего не установлено. Попросите администратора обновить её.</translation>
    </message>
    <message id="update.failure.no_program">
        <source>The update holds no app to start. Nothing was installed. Download the new version from the website.</source>
        <translation>В обновлении нет приложения для запуска. Ничего не установлено. Скачайте новую версию с сайта.</translation>
    </message>
    <message id="update.failure.write_failed">
        <source>The update could not be written. Free some disk space and try again.</source>
        <translation>Обновление не удалось записать. Освободите место на диске и попробуйте ещё раз.</translation>
    </message>
    <message id="update.failure.swap_failed">
        <source>The new version could not be put in place. This version stays installed. Try again.</source>
        <translation>Новую версию не удалось поставить на место. Установленной остаётся эта версия. Попробуйте снова.</translation>
    </message>
    <message id="move.exists">
        <source>Applications already holds a folder of that name. Remove it or move this one by hand.</source>
        <translation>В папке «Программы» уже есть папка с таким именем. Удалите её или перенесите эту вручную.</translation>
    </message>
    <message id="move.error">
        <source>The app could not be moved. Put its folder into Applications in your home folder and start it from there.</source>
        <translation>Приложение не удалось перенести. Положите его папку в «Программы» в домашней папке и запустите оттуда.</translation>
    </message>
    <message id="menubar.connect">
        <source>Connect</source>
        <translation>Подключиться</translation>
    </message>
    <message id="menubar.disconnect">
        <source>Disconnect</source>
        <translation>Отключиться</translation>
    </message>
    <message id="menubar.servers">
        <source>Servers…</source>
        <translation>Серверы…</translation>
    </message>
    <message id="menubar.show_window">
        <source>Open Tavik VPN</source>
        <translation>Открыть Tavik VPN</translation>
    </message>
    <message id="menubar.quit">
        <source>Quit Tavik VPN</source>
        <translation>Выйти из Tavik VPN</translation>
    </message>
</context>
</TS>
