<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ru_RU">
<context>
    <name>tavik</name>
    <message id="servers.lte.method">
        <source>Method %1</source>
        <translation>Способ %1</translation>
    </message>
    <message id="servers.lte.crimea">
        <source>Crimea</source>
        <translation>Крым</translation>
    </message>
    <message id="servers.mobile_internet">
        <source>Mobile internet</source>
        <translation>Мобильный интернет</translation>
    </message>
    <message id="servers.title">
        <source>Servers</source>
        <translation>Серверы</translation>
    </message>
    <message id="servers.search">
        <source>Country or city</source>
        <translation>Страна или город</translation>
    </message>
    <message id="servers.loading_title">
        <source>Loading servers</source>
        <translation>Загружаем серверы</translation>
    </message>
    <message id="servers.loading_subtitle">
        <source>This takes a moment on the first start</source>
        <translation>При первом запуске это займёт немного времени</translation>
    </message>
    <message id="servers.not_found">
        <source>Nothing found</source>
        <translation>Ничего не найдено</translation>
    </message>
    <message id="servers.pull_refresh">
        <source>Try another name, or press F5 to refresh the list</source>
        <translation>Попробуйте другое название или нажмите F5, чтобы обновить список</translation>
    </message>
    <message id="servers.section.mobile">
        <source>Mobile internet</source>
        <translation>Мобильный интернет</translation>
    </message>
    <message id="servers.section.mobile_hint">
        <source>Servers for mobile networks that block VPNs</source>
        <translation>Серверы для мобильных сетей, где VPN блокируют</translation>
    </message>
    <message id="servers.section.countries">
        <source>Countries</source>
        <translation>Страны</translation>
    </message>
    <message id="servers.lte.method_hint">
        <source>If one method does not connect, try the next: carriers block them differently.</source>
        <translation>Если один способ не подключается, попробуйте следующий: операторы блокируют их по-разному.</translation>
    </message>
    <message id="servers.lte.crimea_hint">
        <source>For mobile networks in Crimea</source>
        <translation>Для мобильных сетей Крыма</translation>
    </message>
    <message id="servers.mobile_internet.hint">
        <source>For restricted mobile networks</source>
        <translation>Для мобильных сетей с ограничениями</translation>
    </message>
    <message id="servers.selected">
        <source>Selected</source>
        <translation>Выбран</translation>
    </message>
    <message id="servers.cities_one">
        <source>%1 city</source>
        <translation>%1 город</translation>
    </message>
    <message id="servers.cities_few">
        <source>%1 cities</source>
        <translation>%1 города</translation>
    </message>
    <message id="servers.cities_many">
        <source>%1 cities</source>
        <translation>%1 городов</translation>
    </message>
    <message id="servers.country.open_hint">
        <source>Shows the servers of this country</source>
        <translation>Показывает серверы этой страны</translation>
    </message>
    <message id="servers.back">
        <source>Back</source>
        <translation>Назад</translation>
    </message>
    <message id="servers.refresh">
        <source>Refresh the list</source>
        <translation>Обновить список</translation>
    </message>
    <message id="servers.close">
        <source>Close</source>
        <translation>Закрыть</translation>
    </message>
    <message id="Premium">
        <source>Premium</source>
        <translation>Премиум</translation>
    </message>
    <message id="Ping unavailable">
        <source>Ping unavailable</source>
        <translation>Задержка неизвестна</translation>
    </message>
    <message id="Ping %lld milliseconds">
        <source>Ping %1 milliseconds</source>
        <translation>Задержка %1 мс</translation>
    </message>
</context>
</TS>
