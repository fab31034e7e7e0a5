<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ru_RU">
<context>
    <name>tavik</name>
    <message id="routing.country.ru">
        <source>Russia</source>
        <translation>Россия</translation>
    </message>
    <message id="routing.country.kz">
        <source>Kazakhstan</source>
        <translation>Казахстан</translation>
    </message>
    <message id="routing.country.by">
        <source>Belarus</source>
        <translation>Беларусь</translation>
    </message>
    <message id="routing.country.uz">
        <source>Uzbekistan</source>
        <translation>Узбекистан</translation>
    </message>
    <message id="routing.country.ge">
        <source>Georgia</source>
        <translation>Грузия</translation>
    </message>
    <message id="routing.country.az">
        <source>Azerbaijan</source>
        <translation>Азербайджан</translation>
    </message>
    <message id="routing.country.am">
        <source>Armenia</source>
        <translation>Армения</translation>
    </message>
    <message id="routing.country.kg">
        <source>Kyrgyzstan</source>
        <translation>Киргизия</translation>
    </message>
    <message id="routing.country.md">
        <source>Moldova</source>
        <translation>Молдова</translation>
    </message>
    <message id="routing.country.ro">
        <source>Romania</source>
        <translation>Румыния</translation>
    </message>
</context>
</TS>
