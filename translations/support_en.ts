<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US">
<context>
    <name>tavik</name>
    <message id="support.title">
        <source>Support</source>
        <translation>Support</translation>
    </message>
    <message id="support.loading">
        <source>Loading…</source>
        <translation>Loading…</translation>
    </message>
    <message id="support.unavailable.title">
        <source>Chat is unavailable</source>
        <translation>Chat is unavailable</translation>
    </message>
    <message id="support.unavailable.subtitle">
        <source>Chat in the app is switched off for now. Our team answers in Telegram.</source>
        <translation>Chat in the app is switched off for now. Our team answers in Telegram.</translation>
    </message>
    <message id="support.telegram">
        <source>Write in Telegram</source>
        <translation>Write in Telegram</translation>
    </message>
    <message id="support.empty.title">
        <source>How can we help?</source>
        <translation>How can we help?</translation>
    </message>
    <message id="support.empty.subtitle">
        <source>Describe the problem, and attach a screenshot or the diagnostics log if you can. We usually answer within an hour.</source>
        <translation>Describe the problem, and attach a screenshot or the diagnostics log if you can. We usually answer within an hour.</translation>
    </message>
    <message id="support.attach.label">
        <source>Attach</source>
        <translation>Attach</translation>
    </message>
    <message id="support.attach.photo">
        <source>Photo or video</source>
        <translation>Photo or video</translation>
    </message>
    <message id="support.attach.file">
        <source>File</source>
        <translation>File</translation>
    </message>
    <message id="support.attach.log">
        <source>Diagnostics log</source>
        <translation>Diagnostics log</translation>
    </message>
    <message id="support.composer.placeholder">
        <source>Message</source>
        <translation>Message</translation>
    </message>
    <message id="support.reply.banner">
        <source>Replying to</source>
        <translation>Replying to</translation>
    </message>
    <message id="support.reply.you">
        <source>You</source>
        <translation>You</translation>
    </message>
    <message id="support.reply.support">
        <source>Support</source>
        <translation>Support</translation>
    </message>
    <message id="support.notification.title">
        <source>New reply from support</source>
        <translation>New reply from support</translation>
    </message>
    <message id="support.reply.cancel">
        <source>Cancel reply</source>
        <translation>Cancel reply</translation>
    </message>
    <message id="support.reply.action">
        <source>Reply</source>
        <translation>Reply</translation>
    </message>
    <message id="support.copy">
        <source>Copy</source>
        <translation>Copy</translation>
    </message>
    <message id="support.reply.photo">
        <source>Photo</source>
        <translation>Photo</translation>
    </message>
    <message id="support.reply.video">
        <source>Video</source>
        <translation>Video</translation>
    </message>
    <message id="support.reply.audio">
        <source>Audio</source>
        <translation>Audio</translation>
    </message>
    <message id="support.reply.file">
        <source>File</source>
        <translation>File</translation>
    </message>
    <message id="support.reply.deleted">
        <source>Message deleted</source>
        <translation>Message deleted</translation>
    </message>
    <message id="support.error.load">
        <source>Couldn't load the chat. We'll keep trying.</source>
        <translation>Couldn't load the chat. We'll keep trying.</translation>
    </message>
    <message id="support.error.send">
        <source>The message wasn't sent. Check the connection and try again.</source>
        <translation>The message wasn't sent. Check the connection and try again.</translation>
    </message>
    <message id="support.error.send_file">
        <source>The file wasn't sent. Try again.</source>
        <translation>The file wasn't sent. Try again.</translation>
    </message>
    <message id="support.error.read_file">
        <source>Couldn't read the file. Choose another one.</source>
        <translation>Couldn't read the file. Choose another one.</translation>
    </message>
    <message id="support.error.bad_type">
        <source>This kind of file can't be sent to the chat.</source>
        <translation>This kind of file can't be sent to the chat.</translation>
    </message>
    <message id="logs.title">
        <source>Diagnostics log</source>
        <translation>Diagnostics log</translation>
    </message>
    <message id="logs.filter.all">
        <source>All</source>
        <translation>All</translation>
    </message>
    <message id="logs.filter.problems">
        <source>Problems</source>
        <translation>Problems</translation>
    </message>
    <message id="logs.filter.core">
        <source>Core</source>
        <translation>Core</translation>
    </message>
    <message id="logs.empty">
        <source>The log is empty</source>
        <translation>The log is empty</translation>
    </message>
    <message id="logs.refresh">
        <source>Refresh</source>
        <translation>Refresh</translation>
    </message>
    <message id="logs.send_support">
        <source>Send to support</source>
        <translation>Send to support</translation>
    </message>
    <message id="logs.clear">
        <source>Clear log</source>
        <translation>Clear log</translation>
    </message>
    <message id="logs.sent_support">
        <source>The log has been sent to support</source>
        <translation>The log has been sent to support</translation>
    </message>
    <message id="logs.open_chat">
        <source>Open chat</source>
        <translation>Open chat</translation>
    </message>
    <message id="logs.save">
        <source>Save log</source>
        <translation>Save log</translation>
    </message>
    <message id="logs.save_failed">
        <source>Couldn't save the log there. Choose another folder.</source>
        <translation>Couldn't save the log there. Choose another folder.</translation>
    </message>
    <message id="design.c.log_share">
        <source>Save log as file</source>
        <translation>Save log as file</translation>
    </message>
    <message id="design.c.log_actions">
        <source>Log actions</source>
        <translation>Log actions</translation>
    </message>
</context>
</TS>
