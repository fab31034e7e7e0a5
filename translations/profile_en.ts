<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US">
<context>
    <name>tavik</name>
    <message id="purchase.instead_of">
        <source>instead of %1</source>
        <translation>instead of %1</translation>
    </message>
    <message id="common.delete">
        <source>Delete</source>
        <translation>Delete</translation>
    </message>
    <message id="profile.account">
        <source>Account</source>
        <translation>Account</translation>
    </message>
    <message id="profile.add_email">
        <source>Add E-mail</source>
        <translation>Add E-mail</translation>
    </message>
    <message id="profile.add_passkey">
        <source>Add a passkey</source>
        <translation>Add a passkey</translation>
    </message>
    <message id="profile.always_on">
        <source>Always on</source>
        <translation>Always on</translation>
    </message>
    <message id="profile.always_on_footer">
        <source>The VPN comes back by itself whenever the connection drops or the computer wakes up.</source>
        <translation>The VPN comes back by itself whenever the connection drops or the computer wakes up.</translation>
    </message>
    <message id="profile.buy">
        <source>Get a subscription</source>
        <translation>Get a subscription</translation>
    </message>
    <message id="profile.renew">
        <source>Extend the subscription</source>
        <translation>Extend the subscription</translation>
    </message>
    <message id="profile.change_email">
        <source>Change E-mail</source>
        <translation>Change E-mail</translation>
    </message>
    <message id="profile.change_password">
        <source>Change password</source>
        <translation>Change password</translation>
    </message>
    <message id="profile.set_password">
        <source>Set a password</source>
        <translation>Set a password</translation>
    </message>
    <message id="profile.password_set">
        <source>Signing in with your e-mail and password</source>
        <translation>Signing in with your e-mail and password</translation>
    </message>
    <message id="profile.password_not_set">
        <source>No password yet: add one to sign in by e-mail</source>
        <translation>No password yet: add one to sign in by e-mail</translation>
    </message>
    <message id="profile.confirm_password">
        <source>Repeat the new password</source>
        <translation>Repeat the new password</translation>
    </message>
    <message id="profile.current_password">
        <source>Current password</source>
        <translation>Current password</translation>
    </message>
    <message id="profile.new_password">
        <source>New password</source>
        <translation>New password</translation>
    </message>
    <message id="profile.passwords_no_match">
        <source>The passwords do not match</source>
        <translation>The passwords do not match</translation>
    </message>
    <message id="profile.delete_account">
        <source>Delete account</source>
        <translation>Delete account</translation>
    </message>
    <message id="profile.delete_headline">
        <source>Delete your account for good?</source>
        <translation>Delete your account for good?</translation>
    </message>
    <message id="profile.delete_subtitle">
        <source>This cannot be undone. Your account and everything tied to it will be gone.</source>
        <translation>This cannot be undone. Your account and everything tied to it will be gone.</translation>
    </message>
    <message id="profile.delete_subscription">
        <source>Your subscription ends without a refund</source>
        <translation>Your subscription ends without a refund</translation>
    </message>
    <message id="profile.delete_days_left">
        <source>Days left on your subscription are lost: %1</source>
        <translation>Days left on your subscription are lost: %1</translation>
    </message>
    <message id="profile.delete_devices">
        <source>Every device is signed out and its keys stop working</source>
        <translation>Every device is signed out and its keys stop working</translation>
    </message>
    <message id="profile.delete_history">
        <source>Your support conversation and history are erased</source>
        <translation>Your support conversation and history are erased</translation>
    </message>
    <message id="profile.delete_type_email">
        <source>To confirm, type %1</source>
        <translation>To confirm, type %1</translation>
    </message>
    <message id="profile.delete_final_confirm">
        <source>Your account will be deleted right away. Continue?</source>
        <translation>Your account will be deleted right away. Continue?</translation>
    </message>
    <message id="profile.delete_passkey">
        <source>Delete passkey</source>
        <translation>Delete passkey</translation>
    </message>
    <message id="profile.delete_passkey_confirm">
        <source>You will no longer be able to sign in with “%1”.</source>
        <translation>You will no longer be able to sign in with “%1”.</translation>
    </message>
    <message id="profile.passkey_delete_error">
        <source>The passkey could not be deleted. Try again later.</source>
        <translation>The passkey could not be deleted. Try again later.</translation>
    </message>
    <message id="profile.passkey_add_error">
        <source>The passkey could not be added. Try again.</source>
        <translation>The passkey could not be added. Try again.</translation>
    </message>
    <message id="profile.passkey_last_used">
        <source>Last used %1</source>
        <translation>Last used %1</translation>
    </message>
    <message id="profile.passkey_never_used">
        <source>Not used yet</source>
        <translation>Not used yet</translation>
    </message>
    <message id="profile.no_passkeys">
        <source>No passkeys yet</source>
        <translation>No passkeys yet</translation>
    </message>
    <message id="profile.diagnostics">
        <source>Diagnostics</source>
        <translation>Diagnostics</translation>
    </message>
    <message id="profile.email">
        <source>E-mail</source>
        <translation>E-mail</translation>
    </message>
    <message id="profile.new_email">
        <source>New e-mail address</source>
        <translation>New e-mail address</translation>
    </message>
    <message id="profile.used">
        <source>Current address</source>
        <translation>Current address</translation>
    </message>
    <message id="profile.link_error">
        <source>Could not link the account: %1</source>
        <translation>Could not link the account: %1</translation>
    </message>
    <message id="profile.unlink_error">
        <source>Could not unlink the account: %1</source>
        <translation>Could not unlink the account: %1</translation>
    </message>
    <message id="profile.linked_tap_unlink">
        <source>Linked · click to unlink</source>
        <translation>Linked · click to unlink</translation>
    </message>
    <message id="profile.not_linked_tap_link">
        <source>Not linked · click to link</source>
        <translation>Not linked · click to link</translation>
    </message>
    <message id="profile.link_telegram">
        <source>Link Telegram</source>
        <translation>Link Telegram</translation>
    </message>
    <message id="profile.link_telegram_hint">
        <source>Confirm in the bot, then come back here</source>
        <translation>Confirm in the bot, then come back here</translation>
    </message>
    <message id="profile.link_tg_error">
        <source>Telegram could not be linked. Try again later.</source>
        <translation>Telegram could not be linked. Try again later.</translation>
    </message>
    <message id="profile.unlink">
        <source>Unlink</source>
        <translation>Unlink</translation>
    </message>
    <message id="profile.unlink_tg">
        <source>Unlink Telegram</source>
        <translation>Unlink Telegram</translation>
    </message>
    <message id="profile.unlink_confirm">
        <source>You will no longer be able to sign in through Telegram.</source>
        <translation>You will no longer be able to sign in through Telegram.</translation>
    </message>
    <message id="profile.unlink_tg_error">
        <source>Telegram could not be unlinked. Try again later.</source>
        <translation>Telegram could not be unlinked. Try again later.</translation>
    </message>
    <message id="profile.offline">
        <source>No connection to the service: this is what was saved last time.</source>
        <translation>No connection to the service: this is what was saved last time.</translation>
    </message>
    <message id="profile.protocol">
        <source>Protocol</source>
        <translation>Protocol</translation>
    </message>
    <message id="profile.protocol_auto">
        <source>Automatic</source>
        <translation>Automatic</translation>
    </message>
    <message id="profile.protocol_auto_detail">
        <source>The fastest that works on this network</source>
        <translation>The fastest that works on this network</translation>
    </message>
    <message id="profile.protocol_hysteria2_detail">
        <source>Fast over UDP; falls back by itself where UDP is blocked</source>
        <translation>Fast over UDP; falls back by itself where UDP is blocked</translation>
    </message>
    <message id="profile.protocol_grpc_detail">
        <source>Looks like ordinary web traffic</source>
        <translation>Looks like ordinary web traffic</translation>
    </message>
    <message id="profile.protocol_footer">
        <source>Applies from the next connection.</source>
        <translation>Applies from the next connection.</translation>
    </message>
    <message id="profile.request_failed">
        <source>Something went wrong. Try again.</source>
        <translation>Something went wrong. Try again.</translation>
    </message>
    <message id="profile.security">
        <source>Security</source>
        <translation>Security</translation>
    </message>
    <message id="profile.social_title">
        <source>Accounts</source>
        <translation>Accounts</translation>
    </message>
    <message id="profile.sign_out">
        <source>Sign out</source>
        <translation>Sign out</translation>
    </message>
    <message id="profile.sign_out_confirm">
        <source>The VPN disconnects and this computer forgets the account.</source>
        <translation>The VPN disconnects and this computer forgets the account.</translation>
    </message>
    <message id="profile.signin_methods">
        <source>Sign-in methods</source>
        <translation>Sign-in methods</translation>
    </message>
    <message id="profile.subscription">
        <source>Subscription</source>
        <translation>Subscription</translation>
    </message>
    <message id="profile.sub_active">
        <source>Subscription active</source>
        <translation>Subscription active</translation>
    </message>
    <message id="profile.sub_trial">
        <source>Trial period</source>
        <translation>Trial period</translation>
    </message>
    <message id="profile.sub_none">
        <source>No subscription</source>
        <translation>No subscription</translation>
    </message>
    <message id="profile.sub_expired">
        <source>Subscription ended</source>
        <translation>Subscription ended</translation>
    </message>
    <message id="profile.sub_none_detail">
        <source>Get one to connect to any server</source>
        <translation>Get one to connect to any server</translation>
    </message>
    <message id="profile.sub_until">
        <source>Until %1</source>
        <translation>Until %1</translation>
    </message>
    <message id="profile.sub_ended_on">
        <source>Ended on %1</source>
        <translation>Ended on %1</translation>
    </message>
    <message id="profile.traffic">
        <source>Traffic</source>
        <translation>Traffic</translation>
    </message>
    <message id="profile.traffic_of">
        <source>%1 of %2</source>
        <translation>%1 of %2</translation>
    </message>
    <message id="profile.traffic_used">
        <source>%1 used</source>
        <translation>%1 used</translation>
    </message>
    <message id="profile.week">
        <source>This week</source>
        <translation>This week</translation>
    </message>
    <message id="profile.week_sessions">
        <source>Sessions: %1</source>
        <translation>Sessions: %1</translation>
    </message>
    <message id="purchase.title">
        <source>Plans</source>
        <translation>Plans</translation>
    </message>
    <message id="purchase.subtitle">
        <source>Every server, every device, no limits.</source>
        <translation>Every server, every device, no limits.</translation>
    </message>
    <message id="purchase.loading">
        <source>Loading the plans…</source>
        <translation>Loading the plans…</translation>
    </message>
    <message id="purchase.load_failed">
        <source>The plans could not be loaded. Check your connection and try again.</source>
        <translation>The plans could not be loaded. Check your connection and try again.</translation>
    </message>
    <message id="purchase.no_plans">
        <source>There are no plans to buy here right now. They are on our website.</source>
        <translation>There are no plans to buy here right now. They are on our website.</translation>
    </message>
    <message id="purchase.open_site">
        <source>Open the website</source>
        <translation>Open the website</translation>
    </message>
    <message id="purchase.your_price">
        <source>Your price</source>
        <translation>Your price</translation>
    </message>
    <message id="purchase.order_failed_title">
        <source>Payment unavailable</source>
        <translation>Payment unavailable</translation>
    </message>
    <message id="purchase.order_failed">
        <source>The order could not be created. Try again later.</source>
        <translation>The order could not be created. Try again later.</translation>
    </message>
    <message id="purchase.price_changed_title">
        <source>The price has changed</source>
        <translation>The price has changed</translation>
    </message>
    <message id="purchase.price_changed_message">
        <source>The order comes to %1. Continue to payment?</source>
        <translation>The order comes to %1. Continue to payment?</translation>
    </message>
    <message id="purchase.continue">
        <source>Continue</source>
        <translation>Continue</translation>
    </message>
</context>
</TS>
