/* Closes the update of a project to version 4.0.56: a restore point copied over the edited configuration reaches the
   nodes once it is applied. */

UPDATE OR INSERT INTO SYS_VERSION_INFO VALUES ('DATABASE', '4.0.56');

INSERT INTO SYS_EVENT_LOG (EVENT_ID, EVENT_TIME, EVENT_CATEGORY, EVENT_MESSAGE)
VALUES (0, %ScriptDateTime%, 2, '%ScriptUserName% выполнил обновление до версии 4.0.56, ошибок %ScriptErrorCount%');

COMMIT;
