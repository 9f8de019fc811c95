/* Opens the database. The scripts that follow commit where they need to. */

SET NAMES %CharSet%;
CONNECT '%DatabaseName%' USER '%UserName%' PASSWORD '%Password%';
SET AUTODDL OFF;
