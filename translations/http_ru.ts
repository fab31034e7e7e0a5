<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ru_RU">
<context>
    <name>http</name>
    <message id="http.cancelled">
        <source>The request was cancelled.</source>
        <translation>Запрос отменён.</translation>
    </message>
    <message id="http.bad_url">
        <source>The address is not valid.</source>
        <translation>Адрес недействителен.</translation>
    </message>
    <message id="http.timed_out">
        <source>The request timed out.</source>
        <translation>Время ожидания запроса истекло.</translation>
    </message>
    <message id="http.unsupported_url">
        <source>Only http and https addresses can be loaded.</source>
        <translation>Загружаются только адреса http и https.</translation>
    </message>
    <message id="http.cannot_find_host">
        <source>The server's name could not be found.</source>
        <translation>Не удалось найти имя сервера.</translation>
    </message>
    <message id="http.cannot_connect">
        <source>The server could not be reached.</source>
        <translation>Не удалось связаться с сервером.</translation>
    </message>
    <message id="http.connection_lost">
        <source>The connection to the server was lost.</source>
        <translation>Соединение с сервером прервалось.</translation>
    </message>
    <message id="http.too_many_redirects">
        <source>The server redirected too many times.</source>
        <translation>Сервер перенаправил запрос слишком много раз.</translation>
    </message>
    <message id="http.not_connected">
        <source>There is no network connection.</source>
        <translation>Нет подключения к сети.</translation>
    </message>
    <message id="http.bad_redirect">
        <source>The server redirected to an address that is not valid.</source>
        <translation>Сервер перенаправил на недействительный адрес.</translation>
    </message>
    <message id="http.bad_response">
        <source>The server's reply could not be used.</source>
        <translation>Ответ сервера не удалось использовать.</translation>
    </message>
    <message id="http.proxy_credentials">
        <source>A proxy asked for credentials.</source>
        <translation>Прокси-сервер запросил учётные данные.</translation>
    </message>
    <message id="http.too_large">
        <source>The reply is larger than allowed.</source>
        <translation>Ответ больше допустимого.</translation>
    </message>
    <message id="http.secure_connection_failed">
        <source>A secure connection to the server could not be made. Check your network and try again.</source>
        <translation>Не удалось установить защищённое соединение с сервером. Проверьте сеть и попробуйте снова.</translation>
    </message>
    <message id="http.certificate_expired">
        <source>The server's certificate has expired. Check the date and time of this computer, then try again.</source>
        <translation>Срок действия сертификата сервера истёк. Проверьте дату и время на компьютере и попробуйте снова.</translation>
    </message>
    <message id="http.certificate_invalid">
        <source>The server's certificate is not valid.</source>
        <translation>Сертификат сервера недействителен.</translation>
    </message>
    <message id="http.certificate_unknown_root">
        <source>The server's certificate was not issued by a trusted authority.</source>
        <translation>Сертификат сервера выдан недоверенным центром.</translation>
    </message>
    <message id="http.certificate_not_yet_valid">
        <source>The server's certificate is not valid yet.</source>
        <translation>Сертификат сервера ещё не действует.</translation>
    </message>
    <message id="http.cannot_write_file">
        <source>The downloaded file could not be written.</source>
        <translation>Не удалось записать загруженный файл.</translation>
    </message>
    <message id="http.failed">
        <source>The request failed. Try again.</source>
        <translation>Запрос не выполнен. Попробуйте снова.</translation>
    </message>
</context>
</TS>
