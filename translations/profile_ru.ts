<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ru_RU">
<context>
    <name>tavik</name>
    <message id="purchase.instead_of">
        <source>instead of %1</source>
        <translation>вместо %1</translation>
    </message>
    <message id="common.delete">
        <source>Delete</source>
        <translation>Удалить</translation>
    </message>
    <message id="profile.account">
        <source>Account</source>
        <translation>Аккаунт</translation>
    </message>
    <message id="profile.add_email">
        <source>Add E-mail</source>
        <translation>Добавить почту</translation>
    </message>
    <message id="profile.add_passkey">
        <source>Add a passkey</source>
        <translation>Добавить ключ входа</translation>
    </message>
    <message id="profile.always_on">
        <source>Always on</source>
        <translation>Всегда включён</translation>
    </message>
    <message id="profile.always_on_footer">
        <source>The VPN comes back by itself whenever the connection drops or the computer wakes up.</source>
        <translation>VPN включается сам, если связь пропала или компьютер вышел из сна.</translation>
    </message>
    <message id="profile.buy">
        <source>Get a subscription</source>
        <translation>Оформить подписку</translation>
    </message>
    <message id="profile.renew">
        <source>Extend the subscription</source>
        <translation>Продлить подписку</translation>
    </message>
    <message id="profile.change_email">
        <source>Change E-mail</source>
        <translation>Сменить почту</translation>
    </message>
    <message id="profile.change_password">
        <source>Change password</source>
        <translation>Сменить пароль</translation>
    </message>
    <message id="profile.set_password">
        <source>Set a password</source>
        <translation>Задать пароль</translation>
    </message>
    <message id="profile.password_set">
        <source>Signing in with your e-mail and password</source>
        <translation>Вход по почте и паролю</translation>
    </message>
    <message id="profile.password_not_set">
        <source>No password yet: add one to sign in by e-mail</source>
        <translation>Пароля нет: задайте его, чтобы входить по почте</translation>
    </message>
    <message id="profile.confirm_password">
        <source>Repeat the new password</source>
        <translation>Повторите новый пароль</translation>
    </message>
    <message id="profile.current_password">
        <source>Current password</source>
        <translation>Текущий пароль</translation>
    </message>
    <message id="profile.new_password">
        <source>New password</source>
        <translation>Новый пароль</translation>
    </message>
    <message id="profile.passwords_no_match">
        <source>The passwords do not match</source>
        <translation>Пароли не совпадают</translation>
    </message>
    <message id="profile.delete_account">
        <source>Delete account</source>
        <translation>Удалить аккаунт</translation>
    </message>
    <message id="profile.delete_headline">
        <source>Delete your account for good?</source>
        <translation>Удалить аккаунт навсегда?</translation>
    </message>
    <message id="profile.delete_subtitle">
        <source>This cannot be undone. Your account and everything tied to it will be gone.</source>
        <translation>Это необратимо: аккаунт и всё, что с ним связано, будут удалены.</translation>
    </message>
    <message id="profile.delete_subscription">
        <source>Your subscription ends without a refund</source>
        <translation>Подписка закончится без возврата денег</translation>
    </message>
    <message id="profile.delete_days_left">
        <source>Days left on your subscription are lost: %1</source>
        <translation>Сгорят оставшиеся дни подписки: %1</translation>
    </message>
    <message id="profile.delete_devices">
        <source>Every device is signed out and its keys stop working</source>
        <translation>Все устройства выйдут из аккаунта, их ключи перестанут работать</translation>
    </message>
    <message id="profile.delete_history">
        <source>Your support conversation and history are erased</source>
        <translation>Переписка с поддержкой и история будут стёрты</translation>
    </message>
    <message id="profile.delete_type_email">
        <source>To confirm, type %1</source>
        <translation>Для подтверждения введите %1</translation>
    </message>
    <message id="profile.delete_final_confirm">
        <source>Your account will be deleted right away. Continue?</source>
        <translation>Аккаунт будет удалён сразу. Продолжить?</translation>
    </message>
    <message id="profile.delete_passkey">
        <source>Delete passkey</source>
        <translation>Удалить ключ входа</translation>
    </message>
    <message id="profile.delete_passkey_confirm">
        <source>You will no longer be able to sign in with “%1”.</source>
        <translation>Войти с ключом «%1» больше не получится.</translation>
    </message>
    <message id="profile.passkey_delete_error">
        <source>The passkey could not be deleted. Try again later.</source>
        <translation>Не удалось удалить ключ входа. Попробуйте позже.</translation>
    </message>
    <message id="profile.passkey_add_error">
        <source>The passkey could not be added. Try again.</source>
        <translation>Не удалось добавить ключ входа. Попробуйте снова.</translation>
    </message>
    <message id="profile.passkey_last_used">
        <source>Last used %1</source>
        <translation>Последний вход %1</translation>
    </message>
    <message id="profile.passkey_never_used">
        <source>Not used yet</source>
        <translation>Ещё не использовался</translation>
    </message>
    <message id="profile.no_passkeys">
        <source>No passkeys yet</source>
        <translation>Ключей входа пока нет</translation>
    </message>
    <message id="profile.diagnostics">
        <source>Diagnostics</source>
        <translation>Диагностика</translation>
    </message>
    <message id="profile.email">
        <source>E-mail</source>
        <translation>Почта</translation>
    </message>
    <message id="profile.new_email">
        <source>New e-mail address</source>
        <translation>Новый адрес почты</translation>
    </message>
    <message id="profile.used">
        <source>Current address</source>
        <translation>Текущий адрес</translation>
    </message>
    <message id="profile.link_error">
        <source>Could not link the account: %1</source>
        <translation>Не удалось привязать аккаунт: %1</translation>
    </message>
    <message id="profile.unlink_error">
        <source>Could not unlink the account: %1</source>
        <translation>Не удалось отвязать аккаунт: %1</translation>
    </message>
    <message id="profile.linked_tap_unlink">
        <source>Linked · click to unlink</source>
        <translation>Привязан · нажмите, чтобы отвязать</translation>
    </message>
    <message id="profile.not_linked_tap_link">
        <source>Not linked · click to link</source>
        <translation>Не привязан · нажмите, чтобы привязать</translation>
    </message>
    <message id="profile.link_telegram">
        <source>Link Telegram</source>
        <translation>Привязать Telegram</translation>
    </message>
    <message id="profile.link_telegram_hint">
        <source>Confirm in the bot, then come back here</source>
        <translation>Подтвердите в боте и вернитесь сюда</translation>
    </message>
    <message id="profile.link_tg_error">
        <source>Telegram could not be linked. Try again later.</source>
        <translation>Не удалось привязать Telegram. Попробуйте позже.</translation>
    </message>
    <message id="profile.unlink">
        <source>Unlink</source>
        <translation>Отвязать</translation>
    </message>
    <message id="profile.unlink_tg">
        <source>Unlink Telegram</source>
        <translation>Отвязать Telegram</translation>
    </message>
    <message id="profile.unlink_confirm">
        <source>You will no longer be able to sign in through Telegram.</source>
        <translation>Входить через Telegram больше не получится.</translation>
    </message>
    <message id="profile.unlink_tg_error">
        <source>Telegram could not be unlinked. Try again later.</source>
        <translation>Не удалось отвязать Telegram. Попробуйте позже.</translation>
    </message>
    <message id="profile.offline">
        <source>No connection to the service: this is what was saved last time.</source>
        <translation>Нет связи с сервисом: показаны сохранённые данные.</translation>
    </message>
    <message id="profile.protocol">
        <source>Protocol</source>
        <translation>Протокол</translation>
    </message>
    <message id="profile.protocol_auto">
        <source>Automatic</source>
        <translation>Автоматически</translation>
    </message>
    <message id="profile.protocol_auto_detail">
        <source>The fastest that works on this network</source>
        <translation>Самый быстрый из работающих в этой сети</translation>
    </message>
    <message id="profile.protocol_hysteria2_detail">
        <source>Fast over UDP; falls back by itself where UDP is blocked</source>
        <translation>Быстрый, через UDP; сам переключится, если UDP закрыт</translation>
    </message>
    <message id="profile.protocol_grpc_detail">
        <source>Looks like ordinary web traffic</source>
        <translation>Похож на обычный веб-трафик</translation>
    </message>
    <message id="profile.protocol_footer">
        <source>Applies from the next connection.</source>
        <translation>Действует со следующего подключения.</translation>
    </message>
    <message id="profile.request_failed">
        <source>Something went wrong. Try again.</source>
        <translation>Что-то пошло не так. Попробуйте ещё раз.</translation>
    </message>
    <message id="profile.security">
        <source>Security</source>
        <translation>Безопасность</translation>
    </message>
    <message id="profile.social_title">
        <source>Accounts</source>
        <translation>Аккаунты</translation>
    </message>
    <message id="profile.sign_out">
        <source>Sign out</source>
        <translation>Выйти</translation>
    </message>
    <message id="profile.sign_out_confirm">
        <source>The VPN disconnects and this computer forgets the account.</source>
        <translation>VPN отключится, а этот компьютер забудет аккаунт.</translation>
    </message>
    <message id="profile.signin_methods">
        <source>Sign-in methods</source>
        <translation>Способы входа</translation>
    </message>
    <message id="profile.subscription">
        <source>Subscription</source>
        <translation>Подписка</translation>
    </message>
    <message id="profile.sub_active">
        <source>Subscription active</source>
        <translation>Подписка активна</translation>
    </message>
    <message id="profile.sub_trial">
        <source>Trial period</source>
        <translation>Пробный период</translation>
    </message>
    <message id="profile.sub_none">
        <source>No subscription</source>
        <translation>Нет подписки</translation>
    </message>
    <message id="profile.sub_expired">
        <source>Subscription ended</source>
        <translation>Подписка закончилась</translation>
    </message>
    <message id="profile.sub_none_detail">
        <source>Get one to connect to any server</source>
        <translation>Оформите её, чтобы подключаться к любому серверу</translation>
    </message>
    <message id="profile.sub_until">
        <source>Until %1</source>
        <translation>До %1</translation>
    </message>
    <message id="profile.sub_ended_on">
        <source>Ended on %1</source>
        <translation>Закончилась %1</translation>
    </message>
    <message id="profile.traffic">
        <source>Traffic</source>
        <translation>Трафик</translation>
    </message>
    <message id="profile.traffic_of">
        <source>%1 of %2</source>
        <translation>%1 из %2</translation>
    </message>
    <message id="profile.traffic_used">
        <source>%1 used</source>
        <translation>Использовано %1</translation>
    </message>
    <message id="profile.week">
        <source>This week</source>
        <translation>За неделю</translation>
    </message>
    <message id="profile.week_sessions">
        <source>Sessions: %1</source>
        <translation>Сеансов: %1</translation>
    </message>
    <message id="purchase.title">
        <source>Plans</source>
        <translation>Тарифы</translation>
    </message>
    <message id="purchase.subtitle">
        <source>Every server, every device, no limits.</source>
        <translation>Все серверы и устройства, без ограничений.</translation>
    </message>
    <message id="purchase.loading">
        <source>Loading the plans…</source>
        <translation>Загружаем тарифы…</translation>
    </message>
    <message id="purchase.load_failed">
        <source>The plans could not be loaded. Check your connection and try again.</source>
        <translation>Не удалось загрузить тарифы. Проверьте соединение и попробуйте снова.</translation>
    </message>
    <message id="purchase.no_plans">
        <source>There are no plans to buy here right now. They are on our website.</source>
        <translation>Сейчас здесь нет тарифов для покупки. Они есть на нашем сайте.</translation>
    </message>
    <message id="purchase.open_site">
        <source>Open the website</source>
        <translation>Открыть сайт</translation>
    </message>
    <message id="purchase.your_price">
        <source>Your price</source>
        <translation>Ваша цена</translation>
    </message>
    <message id="purchase.order_failed_title">
        <source>Payment unavailable</source>
        <translation>Оплата недоступна</translation>
    </message>
    <message id="purchase.order_failed">
        <source>The order could not be created. Try again later.</source>
        <translation>Не удалось создать заказ. Попробуйте позже.</translation>
    </message>
    <message id="purchase.price_changed_title">
        <source>The price has changed</source>
        <translation>Цена изменилась</translation>
    </message>
    <message id="purchase.price_changed_message">
        <source>The order comes to %1. Continue to payment?</source>
        <translation>Сумма заказа — %1. Перейти к оплате?</translation>
    </message>
    <message id="purchase.continue">
        <source>Continue</source>
        <translation>Продолжить</translation>
    </message>
</context>
</TS>
