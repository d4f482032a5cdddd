#pragma once

// A hand-written world with one of everything: an account, a guild with a category, channels, a
// thread, roles and members, a direct message, a message with reactions, an invite, CDN files.
inline constexpr const char* SMALL_WORLD = R"({
  "tokens": [
    {"token": "user-token", "user_id": "100", "denied_channels": ["302"]},
    {"token": "Bot bot-token", "user_id": "900"}
  ],
  "users": [
    {"id": "100", "username": "alice", "global_name": "Alice", "discriminator": "0", "avatar": "hash"},
    {"id": "102", "username": "carol", "global_name": null, "discriminator": "0", "avatar": null},
    {"id": "900", "username": "helper", "discriminator": "1111", "avatar": null, "bot": true}
  ],
  "guilds": [{
    "id": "200", "name": "Guild", "icon": null, "owner_id": "100",
    "roles": [{"id": "200", "name": "@everyone", "color": 0, "position": 0},
              {"id": "201", "name": "Red", "color": 16711680, "position": 1}],
    "members": [{"user": {"id": "100", "username": "alice"}, "nick": "Ally", "roles": ["201"]},
                {"user": {"id": "101", "username": "bob", "discriminator": "0", "avatar": null}, "nick": null, "roles": []}],
    "channels": [
      {"id": "300", "type": 4, "name": "Text", "position": 0},
      {"id": "301", "type": 0, "name": "general", "parent_id": "300", "position": 0},
      {"id": "302", "type": 0, "name": "secret", "parent_id": "300", "position": 1},
      {"id": "303", "type": 11, "name": "a thread", "parent_id": "301",
       "thread_metadata": {"archived": false, "archive_timestamp": "2024-01-01T00:00:00+00:00"}}
    ]
  }],
  "direct_channels": [{"id": "400", "type": 1, "recipients": [{"id": "101", "username": "bob"}]}],
  "messages": {
    "301": [
      {"id": "501", "author": "100", "content": "second"},
      {"id": "500", "author": "101", "content": "first",
       "reactions": [{"emoji": {"id": null, "name": "👍"}, "users": ["102", "100", "101"]},
                     {"emoji": {"id": "42", "name": "blob"}, "users": ["101"], "burst_users": ["102", "101"]}]}
    ]
  },
  "invites": [{"code": "abc", "guild": {"id": "200", "name": "Guild", "icon": null},
               "channel": {"id": "301", "name": "general", "type": 0}}],
  "cdn": [{"path": "/avatars/100/hash.png", "content_type": "image/png", "base64": "iVBORw0KGgo="},
          {"path": "/stickers/7.json", "content_type": "application/json", "text": "{\"v\":1}"}]
})";
