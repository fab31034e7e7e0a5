<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ru_RU">
<context>
    <name>tavik</name>
    <message id="support.title">
        <source>Support</source>
        <translation>Поддержка</translation>
    </message>
    <message id="support.loading">
        <source>Loading…</source>
        <translation>Загрузка…</translation>
    </message>
    <message id="support.unavailable.title">
        <source>Chat is unavailable</source>
        <translation>Чат недоступен</translation>
    </message>
    <message id="support.unavailable.subtitle">
        <source>Chat in the app is switched off for now. Our team answers in Telegram.</source>
        <translation>Чат в приложении сейчас выключен. Команда поддержки отвечает в Telegram.</translation>
    </message>
    <message id="support.telegram">
        <source>Write in Telegram</source>
        <translation>Написать в Telegram</translation>
    </message>
    <message id="support.empty.title">
        <source>How can we help?</source>
        <translation>Чем помочь?</translation>
    </message>
    <message id="support.empty.subtitle">
        <source>Describe the problem, and attach a screenshot or the diagnostics log if you can. We usually answer within an hour.</source>
        <translation>Опишите проблему и, если можно, приложите снимок экрана или журнал диагностики. Обычно мы отвечаем в течение часа.</translation>
    </message>
    <message id="support.attach.label">
        <source>Attach</source>
        <translation>Прикрепить</translation>
    </message>
    <message id="support.attach.photo">
        <source>Photo or video</source>
        <translation>Фото или видео</translation>
    </message>
    <message id="support.attach.file">
        <source>File</source>
        <translation>Файл</translation>
    </message>
    <message id="support.attach.log">
        <source>Diagnostics log</source>
        <translation>Журнал диагностики</translation>
    </message>
    <message id="support.composer.placeholder">
        <source>Message</source>
        <translation>Сообщение</translation>
    </message>
    <message id="support.reply.banner">
        <source>Replying to</source>
        <translation>В ответ:</translation>
    </message>
    <message id="support.reply.you">
        <source>You</source>
        <translation>Вы</translation>
    </message>
    <message id="support.reply.support">
        <source>Support</source>
        <translation>Поддержка</translation>
    </message>
    <message id="support.notification.title">
        <source>New reply from support</source>
        <translation>Новый ответ поддержки</translation>
    </message>
    <message id="support.reply.cancel">
        <source>Cancel reply</source>
        <translation>Отменить ответ</translation>
    </message>
    <message id="support.reply.action">
        <source>Reply</source>
        <translation>Ответить</translation>
    </message>
    <message id="support.copy">
        <source>Copy</source>
        <translation>Скопировать</translation>
    </message>
    <message id="support.reply.photo">
        <source>Photo</source>
        <translation>Фото</translation>
    </message>
    <message id="support.reply.video">
        <source>Video</source>
        <translation>Видео</translation>
    </message>
    <message id="support.reply.audio">
        <source>Audio</source>
        <translation>Аудио</translation>
    </message>
    <message id="support.reply.file">
        <source>File</source>
        <translation>Файл</translation>
    </message>
    <message id="support.reply.deleted">
        <source>Message deleted</source>
        <translation>Сообщение удалено</translation>
    </message>
    <message id="support.error.load">
        <source>Couldn't load the chat. We'll keep trying.</source>
        <translation>Не удалось загрузить чат. Пробуем ещё раз.</translation>
    </message>
    <message id="support.error.send">
        <source>The message wasn't sent. Check the connection and try again.</source>
        <translation>Сообщение не отправлено. Проверьте подключение и попробуйте ещё раз.</translation>
    </message>
    <message id="support.error.send_file">
        <source>The file wasn't sent. Try again.</source>
        <translation>Файл не отправлен. Попробуйте ещё раз.</translation>
    </message>
    <message id="support.error.read_file">
        <source>Couldn't read the file. Choose another one.</source>
        <translation>Не удалось прочитать файл. Выберите другой.</translation>
    </message>
    <message id="support.error.bad_type">
        <source>This kind of file can't be sent to the chat.</source>
        <translation>Такой файл нельзя отправить в чат.</translation>
    </message>
    <message id="logs.title">
        <source>Diagnostics log</source>
        <translation>Журнал диагностики</translation>
    </message>
    <message id="logs.filter.all">
        <source>All</source>
        <translation>Все</translation>
    </message>
    <message id="logs.filter.problems">
        <source>Problems</source>
        <translation>Проблемы</translation>
    </message>
    <message id="logs.filter.core">
        <source>Core</source>
        <translation>Ядро</translation>
    </message>
    <message id="logs.empty">
        <source>The log is empty</source>
        <translation>Журнал пуст</translation>
    </message>
    <message id="logs.refresh">
        <source>Refresh</source>
        <translation>Обновить</translation>
    </message>
    <message id="logs.send_support">
        <source>Send to support</source>
        <translation>Отправить в поддержку</translation>
    </message>
    <message id="logs.clear">
        <source>Clear log</source>
        <translation>Очистить журнал</translation>
    </message>
    <message id="logs.sent_support">
        <source>The log has been sent to support</source>
        <translation>Журнал отправлен в поддержку</translation>
    </message>
    <message id="logs.open_chat">
        <source>Open chat</source>
        <translation>Открыть чат</translation>
    </message>
    <message id="logs.save">
        <source>Save log</source>
        <translation>Сохранить журнал</translation>
    </message>
    <message id="logs.save_failed">
        <source>Couldn't save the log there. Choose another folder.</source>
        <translation>Не удалось сохранить журнал сюда. Выберите другую папку.</translation>
    </message>
    <message id="design.c.log_share">
        <source>Save log as file</source>
        <translation>Сохранить журнал в файл</translation>
    </message>
    <message id="design.c.log_actions">
        <source>Log actions</source>
        <translation>Действия с журналом</translation>
    </message>
</context>
</TS>
